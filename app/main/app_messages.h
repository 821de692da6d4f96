/*
 * The menu titles form one block, and the Toolbars submenu sits apart among the View captions. The
 * other constants mix this program's own range with numbers from another range of the table, such
 * as the error and information captions and the read and write errors.
 */
#pragma once
// Message numbers of the desktop program's own texts: menu captions, status
// hints and file dialogs.

namespace nodra::app {

// The eight top menu titles, listed in the same order as the TMenu values.
inline constexpr int kMsgMenuFile = 70000;
inline constexpr int kMsgMenuEdit = 70001;
inline constexpr int kMsgMenuInsert = 70002;
inline constexpr int kMsgMenuView = 70003;
inline constexpr int kMsgMenuAnalysis = 70004;
inline constexpr int kMsgMenuOptions = 70005;
inline constexpr int kMsgMenuWindow = 70006;
inline constexpr int kMsgMenuHelp = 70007;
// Its number falls among the View items' caption numbers in the action table, between 70060 and
// 70062.
inline constexpr int kMsgMenuToolbars = 70061;

inline constexpr int kMsgNoWindowHint = 70130;
inline constexpr int kMsgTextWindowHint = 70131;
inline constexpr int kMsgSyntaxError = 70132;
inline constexpr int kMsgFileNotFound = 70133;
inline constexpr int kMsgOpeningFile = 70134;
inline constexpr int kMsgOpenFilter = 70135;
inline constexpr int kMsgSaveFilter = 70136;
inline constexpr int kMsgSaveAsTitle = 70137;
inline constexpr int kMsgNewFileTitle = 70138;
inline constexpr int kMsgAskSave = 70139;
inline constexpr int kMsgWarningCaption = 70140;
inline constexpr int kMsgErrorCaption = 65402;
inline constexpr int kMsgInformationCaption = 65483;
inline constexpr int kMsgCannotReadFile = 65488;
inline constexpr int kMsgCannotWriteFile = 65490;
inline constexpr int kMsgNewProjectStem = 73103;  // "Projekt": new projects are Projekt1.ntl, ...

}  // namespace nodra::app
