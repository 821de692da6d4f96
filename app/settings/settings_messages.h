/*
 * Message numbers passed to Msg for the settings texts, grouped by the dialog that shows them.
 */
#pragma once
// Message numbers of the program settings: the start-up question after an
// abnormal end, the unexpected-exception box and the settings dialogs.

namespace nodra::app {

inline constexpr int kMsgUnexpectedException = 65223;
inline constexpr int kMsgAbnormalEnd = 70200;
inline constexpr int kMsgSettingsLoaded = 70201;
// Shown by the schematic setup dialog when its OK check refuses the values.
inline constexpr int kMsgDataIncorrect = 70202;
// Button texts that both setup dialogs put on OK and Cancel.
inline constexpr int kMsgDialogOk = 70203;
inline constexpr int kMsgDialogCancel = 70204;

inline constexpr int kMsgTextEditorSetup = 70210;
inline constexpr int kMsgEditorFont = 70211;
inline constexpr int kMsgEditorSize = 70212;
inline constexpr int kMsgEditorBackground = 70213;
// The text editor dialog labels its rows with this number plus 0 to 5, in the order comments,
// keywords, identifiers, symbols, numbers, strings.
inline constexpr int kMsgEditorComments = 70214;  // to 70219: the six token classes
inline constexpr int kMsgEditorBold = 70220;
inline constexpr int kMsgEditorItalic = 70221;
inline constexpr int kMsgEditorUnderline = 70222;
inline constexpr int kMsgEditorPreview = 70223;
// The sample text in the preview.
inline constexpr int kMsgEditorSample = 73104;
// The tooltip of each colour swatch.
inline constexpr int kMsgPickColour = 73105;

inline constexpr int kMsgPathsSetup = 70230;
inline constexpr int kMsgPathsWorkDir = 70231;
inline constexpr int kMsgPathsBrowse = 70232;
inline constexpr int kMsgPathsNextStart = 70233;

inline constexpr int kMsgGraphSetup = 70240;
inline constexpr int kMsgGraphXDiv = 70241;
inline constexpr int kMsgGraphYDiv = 70242;

inline constexpr int kMsgAlgorithmSetup = 70250;
inline constexpr int kMsgAlgorithmIterations = 70251;
inline constexpr int kMsgAlgorithmRestarts = 70252;
inline constexpr int kMsgAlgorithmTolerances = 70253;
inline constexpr int kMsgAlgorithmDamping = 70254;
inline constexpr int kMsgAlgorithmDampingOn = 70255;
inline constexpr int kMsgAlgorithmSame = 70256;
inline constexpr int kMsgAlgorithmReversed = 70257;
inline constexpr int kMsgAlgorithmMethod = 70258;
inline constexpr int kMsgAlgorithmEuler = 70259;
inline constexpr int kMsgAlgorithmTrapezoidal = 70260;
inline constexpr int kMsgAlgorithmItl1 = 70261;  // to 70264: ITL1 to ITL4

}  // namespace nodra::app
