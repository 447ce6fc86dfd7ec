/*
 * Keeps the list under a single QSettings key; adding and removing read it, edit the copy and
 * write it back whole. Both make the path absolute first, so relative and absolute spellings
 * match.
 */
#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const char* const kRecentFilesKey = "RecentFiles";

void storeRecentFiles(const QStringList& files)
{
    QSettings settings;
    settings.setValue(QLatin1String(kRecentFilesKey), files);
    settings.sync();
}
} // namespace

QStringList recentFiles()
{
    return QSettings().value(QLatin1String(kRecentFilesKey)).toStringList().mid(0, kRecentFileCount);
}

void addRecentFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = recentFiles();
    // Removing first avoids duplicates: adding c to a, b, c gives c, a, b.
    files.removeAll(absolute);
    files.prepend(absolute);
    storeRecentFiles(files.mid(0, kRecentFileCount));
}

void removeRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    if (files.removeAll(QFileInfo(path).absoluteFilePath()) > 0)
        storeRecentFiles(files);
}

void clearRecentFiles()
{
    storeRecentFiles({});
}
