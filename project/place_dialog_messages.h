#pragma once
// Message numbers of the insert dialog "Wstaw obiekt" and its class-change mode.

namespace nodra::project {

inline constexpr int kMsgInsertObject = 72650;
inline constexpr int kMsgChangeObjectClass = 72651;
inline constexpr int kMsgPlaceModels = 72652;
inline constexpr int kMsgPlaceGraphics = 72653;
inline constexpr int kMsgPlaceGraphicLabel = 72654;
inline constexpr int kMsgPlaceModelLabel = 72655;
inline constexpr int kMsgPlaceDescription = 72656;
inline constexpr int kMsgNoPicture = 72657;
inline constexpr int kMsgPlaceInsert = 72658;
inline constexpr int kMsgPlaceCancel = 72659;
inline constexpr int kMsgPlaceName = 72660;
inline constexpr int kMsgPlaceLibrary = 72661;
inline constexpr int kMsgPlaceParameters = 72662;

}  // namespace nodra::project
