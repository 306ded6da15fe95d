#pragma once

// Where the database engine meets the desktop. The engine knows no widgets,
// so the program hands it what it needs from them: a server that asks for a
// password asks through the login dialog, a long statement lets the window
// repaint while the user's input waits, and the engine's sentences are Korean.
class EngineHooks
{
public:
    static void Install();
};
