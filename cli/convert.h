// `quillmark convert`: the whole pipeline without a window.
#pragma once

// Runs the converter on argv (argv[0] is "convert"), printing to standard output and standard error.
// Returns the exit status: 0 when every input was converted, 1 when any failed, 2 for a usage error.
// Creates the process's QGuiApplication on the offscreen platform, so it needs no display; call it
// once per process, on the main thread, while no other QCoreApplication exists.
int runConvert(int argc, char** argv);
