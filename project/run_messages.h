#pragma once
// Numbers of the message-table texts of compilation and the analysis
// commands (texts in resources/messages.inc).

namespace nodra::project {

inline constexpr int kMsgNetlistChanged = 65268;        // question: recompile a changed netlist?
inline constexpr int kMsgStatusAnalyzingFiles = 65640;  // status texts of a compilation
inline constexpr int kMsgStatusCompiling = 65641;
inline constexpr int kMsgStatusBuildingDatabase = 65642;
inline constexpr int kMsgStatusTesting = 65643;
inline constexpr int kMsgStatusNodeLists = 65644;
inline constexpr int kMsgStatusDisposing = 65645;
inline constexpr int kMsgStatusDCAnalysis = 65646;
inline constexpr int kMsgStatusLoadingTasks = 65647;
inline constexpr int kMsgBadUpperRange = 65648;         // the extend-range dialog's new stop
inline constexpr int kMsgUnknownWindowKind = 74000;     // a graph window in P.ini dropped when read
inline constexpr int kMsgExtendNoCircuit = 74001;       // extend range without a compiled circuit
inline constexpr int kMsgExtendBusy = 74002;            // extend range while the simulation waits on the user

}  // namespace nodra::project
