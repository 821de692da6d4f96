/*
 * Message numbers that the library list, add-library and colour table dialogs pass to Msg for
 * their texts.
 */
#pragma once
// Message numbers of the library and colour table dialogs.

namespace nodra::app {

inline constexpr int kMsgLibrariesTitle = 70301;
inline constexpr int kMsgLibIdentifierColumn = 70302;
inline constexpr int kMsgLibPathColumn = 70303;
inline constexpr int kMsgLibOk = 70304;
inline constexpr int kMsgLibAdd = 70305;
inline constexpr int kMsgLibRemove = 70306;
inline constexpr int kMsgLibProperties = 70307;
inline constexpr int kMsgLibFileNotFound = 70308;
inline constexpr int kMsgLibNameTaken = 70309;
inline constexpr int kMsgAddLibraryTitle = 70310;
// Title the shared add dialog gets when it edits an existing entry; EditEntry picks between this
// and kMsgAddLibraryTitle.
inline constexpr int kMsgLibraryPropertiesTitle = 73102;
inline constexpr int kMsgLibIdentifierField = 70311;
inline constexpr int kMsgLibMayStayEmpty = 70312;
inline constexpr int kMsgLibPathField = 70313;
inline constexpr int kMsgLibCancel = 70314;
// Both filter texts hold a description, a '|' and a pattern; FilterName keeps only the part before
// '|'.
inline constexpr int kMsgLibNtlFilter = 70315;
inline constexpr int kMsgLibModelFilter = 70316;

inline constexpr int kMsgColorTableTitle = 70320;
inline constexpr int kMsgColorInvert = 70321;
inline constexpr int kMsgColorModify = 70322;

}  // namespace nodra::app
