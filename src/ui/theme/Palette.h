#pragma once

#include "domain/SyncStatus.h"
#include "domain/Tint.h"
#include "domain/UsageHealth.h"

#include <QColor>

namespace tallyvane::Palette {

// Role colours of the whole app; views never spell a colour themselves.
QColor green();
QColor orange();
QColor red();
QColor accent();
// Two more hues for the connection modes (sample and legacy provider page), which need their own colour.
QColor purple();
QColor teal();
// The onboarding orbit's outer ring.
QColor cyan();

// Text in three strengths: primary, secondary (primary at 50 %) and tertiary.
QColor text();
QColor secondaryText();
QColor tertiaryText();

QColor windowBackground();
// The "material" behind cards and tiles: white at 75 % laid over the window background.
QColor material();
// The 1 px outline around cards and the divider lines inside them.
QColor separator();

QColor withOpacity(const QColor &color, qreal opacity);

// The domain names a colour by its meaning; this is where the meaning gets its actual colour.
QColor tint(Tint tint);
QColor statusColor(SyncStatus status);
QColor healthColor(UsageHealth health);

// Opacities of tinted fills, chosen per role so badges and tiles stay quiet next to text.
inline constexpr qreal kStatusFillOpacity = 0.12;
inline constexpr qreal kPulseFillOpacity = 0.13;
inline constexpr qreal kSourceFillOpacity = 0.10;
inline constexpr qreal kPlaceholderFillOpacity = 0.07;
inline constexpr qreal kPanelFillOpacity = 0.035;
inline constexpr qreal kTrendAreaOpacity = 0.12;
inline constexpr qreal kSparklineAreaOpacity = 0.10;
inline constexpr qreal kGlowOpacity = 0.45;
inline constexpr qreal kShadowOpacity = 0.22;

} // namespace tallyvane::Palette
