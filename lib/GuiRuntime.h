// The Qt application object that the decoders need, for a program that has none of its own.
#pragma once

#include <string>

// Makes sure the process has a Qt application object: when it has none, the first call makes a
// QGuiApplication on the offscreen platform, on a thread of the library's own that lives as long as
// the process, with Qt's warnings kept off standard error. Returns false with the reason when that
// fails. Any thread; later calls return at once.
bool ensureGuiApplication(std::string& reason);
