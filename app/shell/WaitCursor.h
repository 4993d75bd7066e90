#pragma once

// Shows the wait cursor for as long as it lives: a password hash keeps the window busy for about a second.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
