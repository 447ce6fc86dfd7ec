// The desktop application's start: creates the application object and the main window.
#pragma once

// Runs the window until it is closed; argv may name one image to import. Returns the exit status.
int runDesktopApplication(int argc, char** argv);
