/*
 * Message identifiers grouped in blocks: coordinates-bar texts at 71500 upwards plus one caption
 * from another range, export-dialog texts from 71520, and a print title at 71540. Each is an
 * inline constexpr int, so every translation unit that includes the header shares one definition.
 * The blocks leave gaps between them. Code refers to a message by these names rather than by its
 * number.
 */
#pragma once
// Message numbers of the coordinates bar, the export of results and the
// printing and copying of plots.

namespace nodra::results {

inline constexpr int kMsgTracing = 71500;
inline constexpr int kMsgMaximum = 71501;
inline constexpr int kMsgMinimum = 71502;
inline constexpr int kMsgSlope = 71503;
inline constexpr int kMsgXY1 = 71504;
inline constexpr int kMsgXY2 = 71505;
inline constexpr int kMsgDelta = 71506;
inline constexpr int kMsgDyDx = 71507;
inline constexpr int kMsgApply = 71508;
inline constexpr int kMsgFullForm = 71509;
inline constexpr int kMsgShortForm = 71510;
inline constexpr int kMsgBadCursorValues = 71511;
inline constexpr int kMsgLogAxisX = 71512;
inline constexpr int kMsgCoordinatesCaption = 70066;

inline constexpr int kMsgExportCaption = 71520;
inline constexpr int kMsgExportDestination = 71521;
inline constexpr int kMsgExportSource = 71522;
inline constexpr int kMsgExportActiveWindow = 71523;
inline constexpr int kMsgExportAllWindows = 71524;
inline constexpr int kMsgExportSeparator = 71525;
inline constexpr int kMsgExportSpace = 71526;
inline constexpr int kMsgExportTab = 71527;
inline constexpr int kMsgExportComma = 71528;
inline constexpr int kMsgExportSemicolon = 71529;
inline constexpr int kMsgExportDecimal = 71530;
inline constexpr int kMsgExportDot = 71531;
inline constexpr int kMsgExportOk = 71532;
inline constexpr int kMsgExportCancel = 71533;
inline constexpr int kMsgExportFileTitle = 71534;
inline constexpr int kMsgExportFilter = 71535;
inline constexpr int kMsgExportOverwrite = 71536;
inline constexpr int kMsgExportCannotCreate = 71537;

inline constexpr int kMsgPrintTitle = 71540;

}  // namespace nodra::results
