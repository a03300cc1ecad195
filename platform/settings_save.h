// The grouping of the writes of one save of the settings, so that a save replaces each file once.
#pragma once

#include <string>

// Groups the writes of one save (the settings at close, the values of a confirmed dialog, the launch-file
// registration). The profile writes of a save are collected and replace the file once, at the end of the
// save, under one hold of its lock: a crash leaves all of the old settings or all of the new, and what
// another copy wrote to the file meanwhile stays. Reads on the same thread see the collected writes at
// once. A lock that another copy keeps is waited for once per save: after one wait has run out, the rest of
// the save's writes go on without waiting. Scopes nest, and the outermost one counts. Each thread has its
// own.
//
// Only the outermost scope knows how the save went, and only its end tells the user (EndSaveTellingUser,
// EndSaveWithoutUser): an inner scope's Commit writes nothing, and its true means "no failure so far".
class SettingsSaveScope {
  public:
    SettingsSaveScope();
    ~SettingsSaveScope(); // ends the save as Commit does, when it was not ended before
    SettingsSaveScope(const SettingsSaveScope&) = delete;
    SettingsSaveScope& operator=(const SettingsSaveScope&) = delete;
    // Writes what the save collected so far (the outermost scope; an inner one leaves that to it). False
    // when any write of the save failed, now or before; the log says why, always.
    bool Commit();
    // What the user is to be told about a failed save, empty when nothing (the same fault is told once).
    const std::string& FailureText() const;
    // Why the save failed (its first write that did), whether the user was told before or not.
    const std::string& FailureReason() const;
    // Whether the log file holds the line of that failure: not when the log is off, refused the line or
    // could not write it.
    bool FailureLogged() const;
};

// Ends a save that no one waits on (an end signal, the end of the desktop session): no box may hold it up.
// The log says why it failed; unless the line is known to be in the log file, standard error does, which
// the desktop keeps. True when everything was saved.
bool EndSaveWithoutUser(SettingsSaveScope& save);

// For the writers of settings files: whether a save is open on this thread (its profile writes wait for
// its end), and a write of it that failed, with why (the text for the user too), whether the user is to
// be told (not when the same fault was told before) and whether the log file holds the line of it.
bool SettingsSaveOpen();
void NoteSettingsSaveFailure(const std::string& reason, bool tell, bool logged);
