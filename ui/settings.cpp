#include "ui/settings.h"

std::unique_ptr<QSettings> OpenSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tenbrook"),
                                       QStringLiteral("Tenbrook"));
}
