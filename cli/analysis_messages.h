#pragma once
// Numbers of the message-table texts and the exit codes of the analysis
// commands (op, dc, tran, ac, acparam, fourier).

namespace nodra::cli {

inline constexpr int kMsgOpSummary = 65530;
inline constexpr int kMsgDcSummary = 65531;
inline constexpr int kMsgTranSummary = 65532;
inline constexpr int kMsgAcSummary = 65520;
inline constexpr int kMsgAcParamSummary = 65521;
inline constexpr int kMsgFourierSummary = 65522;
inline constexpr int kMsgAnalysisOptions = 65534;    // the options, for the usage text

inline constexpr int kExitAnalysisFailed = 2;  // the analysis stopped (reported); points so far printed
inline constexpr int kExitCannotCreate = 73;   // the output file cannot be written

}  // namespace nodra::cli
