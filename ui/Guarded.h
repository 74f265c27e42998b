#pragma once

#include "OrvikApp.h"

#include <exception>
#include <utility>

// Runs a handler that Qt calls (a connection, an event override, the master's events) so
// that an exception stops here, shown in the standard error box. Qt does not support
// exceptions through its code: one left for TOrvikApp::notify leaks what Qt held meanwhile.
template <typename Handler> void RunGuarded(Handler&& Run) {
    try {
        Run();
    } catch (const std::exception& E) {
        TOrvikApp::ShowException(&E);
    } catch (...) {
        TOrvikApp::ShowException(nullptr);
    }
}

// The handler wrapped in RunGuarded, taking the arguments Args (none for most signals).
template <typename... Args, typename Handler> auto Guarded(Handler Run) {
    return [Run = std::move(Run)](Args... A) { RunGuarded([&] { Run(A...); }); };
}
