/*
 * Fixed numbers, one per text, that the property editor and its changer dialog show: captions,
 * page names, labels, OK and Cancel, a selection status, a no-class text and a class-browsing
 * hint, numbered consecutively from 72800.
 */
#pragma once
// Message numbers of the property editor and its value dialog.

namespace nodra::project {

inline constexpr int kMsgNoClass = 72800;
inline constexpr int kMsgSelectionStatus = 72801;
inline constexpr int kMsgPropertiesCaption = 72802;
inline constexpr int kMsgElectricPage = 72803;
inline constexpr int kMsgGraphicPage = 72804;
inline constexpr int kMsgNameLabel = 72805;
inline constexpr int kMsgClassLabel = 72806;
inline constexpr int kMsgChangerCaption = 72807;
inline constexpr int kMsgPropertyLabel = 72808;
inline constexpr int kMsgValueLabel = 72809;
inline constexpr int kMsgChangerOk = 72810;
inline constexpr int kMsgChangerCancel = 72811;
inline constexpr int kMsgBrowseClassHint = 72812;

}  // namespace nodra::project
