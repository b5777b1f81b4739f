#pragma once

namespace tallyvane::Metrics {

// Corner radii, in pixels. Cards and tiles use 10 to 16, panels inside them 11.
inline constexpr int kTileRadius = 10;
inline constexpr int kPanelRadius = 11;
inline constexpr int kCardRadius = 14;
inline constexpr int kLargeCardRadius = 16;

// Paddings inside containers.
inline constexpr int kTilePadding = 11;
inline constexpr int kPanelPadding = 11;
inline constexpr int kCardPadding = 16;
inline constexpr int kLargeCardPadding = 34;

// Gaps between siblings, from the tightest pairing of a title and its figure to the spacing of card rows.
inline constexpr int kHairlineSpacing = 1;
inline constexpr int kTightSpacing = 2;
inline constexpr int kHeadingSpacing = 3;
inline constexpr int kPanelSpacing = 8;
inline constexpr int kRowSpacing = 9;
inline constexpr int kLineSpacing = 10;
inline constexpr int kStackSpacing = 12;

// Capsule badges: (horizontal, vertical) padding, the pulse badge one pixel roomier than the others.
inline constexpr int kBadgePaddingH = 8;
inline constexpr int kBadgePaddingV = 4;
inline constexpr int kPulseBadgePaddingH = 9;
inline constexpr int kPulseBadgePaddingV = 5;
inline constexpr int kBadgeSymbolSpacing = 4;

inline constexpr int kOutlineWidth = 1;
inline constexpr int kBarHeight = 6;

} // namespace tallyvane::Metrics
