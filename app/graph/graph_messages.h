/*
 * Gives numbers to the messages that the graph windows, the analysis dialogs and the DC value
 * window look up through Msg, all in the 71000 range. The numbers are grouped by name prefix:
 * graph window commands start at 71000, the extend dialog at 71021, the analysis parameter dialogs
 * at 71030, the formula editor at 71070, the value watch window at 71090, and the computation
 * commands at 71110. GMsg fetches one of them as a QString.
 */
#pragma once
// Message numbers of the graph windows, the analysis dialogs and the DC value window.

#include <QString>

#include "ntl/messages.h"

namespace nodra::app {

inline constexpr int kMsgGraphHint = 71000;
inline constexpr int kMsgAddFormula = 71001;
inline constexpr int kMsgDeleteFormula = 71002;
inline constexpr int kMsgRedoAnalysis = 71003;
inline constexpr int kMsgExtendAnalysis = 71004;
// The graph window's popup actions for print, export and copy are looked up under these three
// numbers when a window is hooked.
inline constexpr int kMsgPrintGraph = 71005;
inline constexpr int kMsgExportGraph = 71006;
inline constexpr int kMsgCopyGraph = 71007;
inline constexpr int kMsgGraphStatusHint = 71008;
inline constexpr int kMsgFormulaErrors = 71009;
inline constexpr int kMsgZoomAll = 71010;
inline constexpr int kMsgZoomWindow = 71011;
inline constexpr int kMsgZoomPrevious = 71012;
// The eight messages of this sequence occupy 71013 through 71020, which is why the next constant
// starts at 71021.
inline constexpr int kMsgPanLeft = 71013;  // then up, down, right, zoom in Y, in X, out Y, out X
// The extend dialog's caption, limit labels and its own OK and Cancel texts take 71021 through
// 71025.
inline constexpr int kMsgExtendCaption = 71021;
inline constexpr int kMsgCurrentUpper = 71022;
inline constexpr int kMsgNewUpper = 71023;
inline constexpr int kMsgOk = 71024;
inline constexpr int kMsgCancel = 71025;
// The analysis dialog captions run from DC parameter through repeat, 71030 to 71035, and their
// field labels follow from 71036.
inline constexpr int kMsgDcParamCaption = 71030;
inline constexpr int kMsgTransientCaption = 71031;
inline constexpr int kMsgFrequencyCaption = 71032;
inline constexpr int kMsgAcParamCaption = 71033;
inline constexpr int kMsgFourierCaption = 71034;
inline constexpr int kMsgRepeatCaption = 71035;
inline constexpr int kMsgParameter = 71036;
inline constexpr int kMsgInterval = 71037;
inline constexpr int kMsgTimeInterval = 71038;
inline constexpr int kMsgFrequencyInterval = 71039;
inline constexpr int kMsgStart = 71040;
inline constexpr int kMsgStop = 71041;
inline constexpr int kMsgSampling = 71042;
inline constexpr int kMsgSampleCount = 71043;
inline constexpr int kMsgMinSampleCount = 71044;
inline constexpr int kMsgOptions = 71045;
inline constexpr int kMsgSeparateWindow = 71046;
inline constexpr int kMsgRepeatSettings = 71048;
inline constexpr int kMsgBiasStart = 71049;
inline constexpr int kMsgLogSweep = 71050;
inline constexpr int kMsgFrequency = 71051;
inline constexpr int kMsgIntegration = 71052;
inline constexpr int kMsgFundamental = 71053;
inline constexpr int kMsgFourierStart = 71054;
inline constexpr int kMsgFourierStop = 71055;
inline constexpr int kMsgRepeatValue = 71056;
inline constexpr int kMsgRepeatAdd = 71057;
inline constexpr int kMsgRepeatRemove = 71058;
inline constexpr int kMsgRepeatRemoveAll = 71059;
inline constexpr int kMsgRepeatFor = 71060;
// The formula editor's fields, node list and sorting options, and the choice between voltage or
// current and the complex parts, take 71070 through 71082.
inline constexpr int kMsgFormulaEditor = 71070;
inline constexpr int kMsgFormulaField = 71071;
inline constexpr int kMsgLabelField = 71072;
inline constexpr int kMsgAvailableNodes = 71073;
inline constexpr int kMsgSorting = 71074;
inline constexpr int kMsgAppend = 71075;
inline constexpr int kMsgVoltage = 71076;
inline constexpr int kMsgCurrent = 71077;
inline constexpr int kMsgComplex = 71078;
inline constexpr int kMsgMagnitude = 71079;
inline constexpr int kMsgPhase = 71080;
inline constexpr int kMsgRealPart = 71081;
inline constexpr int kMsgImagPart = 71082;
// The value window's columns, hints, edit actions and failure texts take 71090 through 71100.
inline constexpr int kMsgFormulaColumn = 71090;
inline constexpr int kMsgValueColumn = 71091;
inline constexpr int kMsgWatchHint = 71092;
inline constexpr int kMsgWatchAdd = 71093;
inline constexpr int kMsgWatchDelete = 71094;
inline constexpr int kMsgWatchEdit = 71095;
inline constexpr int kMsgWatchCaption = 71096;
inline constexpr int kMsgDcFailed = 71097;
inline constexpr int kMsgFormulaError = 71098;
inline constexpr int kMsgValueUnavailable = 71099;
inline constexpr int kMsgWatchStatusHint = 71100;
inline constexpr int kMsgUpdateResults = 71110;
inline constexpr int kMsgStopComputation = 71111;

// Msg returns a std::string, and fromStdString reads it as UTF-8.
inline QString GMsg(int id) { return QString::fromStdString(Msg(id)); }

}  // namespace nodra::app
