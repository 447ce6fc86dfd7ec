// Looks up a user-visible text in the "InfoPlist" table; the English text is key and fallback. Main
// thread, like every window text.
#pragma once

#include <QCoreApplication>
#include <QString>

inline QString infoPlist(const char* english)
{
    return QCoreApplication::translate("InfoPlist", english);
}
