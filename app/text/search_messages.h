/*
 * Keeps the numbers of the text window's captions and messages, each turned into text through
 * AppText by the dialogs and commands.
 */
#pragma once
// Message numbers of the text window's commands: find, replace, the replace
// prompt and printing.

namespace nodra::app {

// The block runs consecutively from 70400 to 70426, one number per text.
inline constexpr int kMsgFindTitle = 70400;
inline constexpr int kMsgFindText = 70401;
inline constexpr int kMsgFindMatchCase = 70402;
inline constexpr int kMsgFindWholeWord = 70403;
inline constexpr int kMsgFindOptions = 70404;
inline constexpr int kMsgFindDirection = 70405;
inline constexpr int kMsgFindForward = 70406;
inline constexpr int kMsgFindBackward = 70407;
inline constexpr int kMsgFindScope = 70408;
inline constexpr int kMsgFindGlobal = 70409;
inline constexpr int kMsgFindSelected = 70410;
inline constexpr int kMsgFindOrigin = 70411;
inline constexpr int kMsgFindFromCursor = 70412;
inline constexpr int kMsgFindEntireScope = 70413;
inline constexpr int kMsgReplaceTitle = 70414;
inline constexpr int kMsgReplaceWith = 70415;
inline constexpr int kMsgReplacePrompt = 70416;
inline constexpr int kMsgPromptTitle = 70417;
inline constexpr int kMsgPromptQuestion = 70418;
inline constexpr int kMsgPromptYes = 70419;
inline constexpr int kMsgPromptNo = 70420;
inline constexpr int kMsgPromptCancel = 70421;
inline constexpr int kMsgPromptAll = 70422;
// Used as a prefix: the not-found message appends the searched text directly, with no separator.
inline constexpr int kMsgNotFound = 70423;
inline constexpr int kMsgOk = 70424;
inline constexpr int kMsgCancel = 70425;
// Followed by " - " and the file name to form both the printed page title and the print job's
// document name.
inline constexpr int kMsgPrintTitle = 70426;

}  // namespace nodra::app
