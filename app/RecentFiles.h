// The files opened last, newest first, kept in the settings for File ▸ Open Recent. Main thread only,
// like every setting the window keeps.
#pragma once

#include <QStringList>

// The menu lists this many: enough for a day's work, short enough to read at a glance.
constexpr int kRecentFileCount = 10;

// The files stored, newest first, at most kRecentFileCount.
QStringList recentFiles();
// Puts path (made absolute) first; an earlier entry of the same file goes, the oldest beyond
// kRecentFileCount drops out.
void addRecentFile(const QString& path);
// Takes path out of the list; a path not in it changes nothing.
void removeRecentFile(const QString& path);
// Empties the list.
void clearRecentFiles();
