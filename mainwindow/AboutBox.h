#pragma once

class OrvanIDE;

// The about box: the environment's, the compiler's and the help viewer's versions, and the
// system-information report, written on the thread pool while the box is open.
class AboutBox
{
public:
    explicit AboutBox(OrvanIDE &window);

    void show();

private:
    OrvanIDE &m_window;
};
