// The end of the desktop session and the end signals (SIGTERM, SIGINT, SIGHUP): each ends the program as
// File > Exit does, the frame closing with its saves, without any question that would hold up a logout.
#pragma once

#include <functional>

class QObject;

// Catches the end signals from now on. A signal only writes a byte to a pipe and raises a flag; the GUI
// thread acts on it once InstallSessionEndHandlers has run and an event loop reads the pipe. Safe to call
// before the application object exists, and again. A signal that the program was started with ignored
// (nohup, a background job of a script) stays ignored.
void CatchSessionEndSignals();
// Whether an end signal came since the last ResetSessionEndSignal.
bool SessionEndSignalled();
// Forgets a signal that came (its byte in the pipe too) and an end of the desktop session, for the next run
// in the same process.
void ResetSessionEndSignal();

// Routes the end signals (through the pipe read on the GUI thread) and a Quit event sent to the application
// while quitEnds says so (the session manager's Die) to endSession; from either on, a wait for another copy's
// lock ends at once. The session manager's request for the data calls commitData, during which a lock wait
// ends at once too. Installed once; a later call replaces the functions.
void InstallSessionEndHandlers(std::function<void()> endSession, std::function<void()> commitData,
                               std::function<bool()> quitEnds);

// Ends what waits for the user: open dialogs and message boxes are dismissed (a question answered No),
// an open menu closes.
void DismissModalWindows();
// An event filter for the application: from its installation on, every modal dialog that opens is
// dismissed as soon as it shows.
QObject* NewModalDismisser(QObject* parent);
