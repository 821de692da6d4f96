#pragma once
// Numbers of the message-table texts and the exit codes of the analysis
// commands (op, dc, tran).

namespace nodra::cli {

inline constexpr int kMsgOpSummary = 65530;
inline constexpr int kMsgDcSummary = 65531;
inline constexpr int kMsgTranSummary = 65532;
inline constexpr int kMsgAnalysisOptions = 65534;    // the options, for the usage text

inline constexpr int kExitAnalysisFailed = 2;  // the analysis stopped (reported); points so far printed
inline constexpr int kExitCannotCreate = 73;   // the output file cannot be written

}  // namespace nodra::cli
