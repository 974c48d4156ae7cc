#pragma once
// What the window timings share: a watch for a widget's first paint and the --slot argument.

#include <QEvent>
#include <QObject>

#include <cstdlib>
#include <cstring>

namespace velandra::bench {

// Notes the first paint a widget receives.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The option slot of "--slot N" (0 when not given), or -1 when it is not one of the four.
inline int slotArgument(int argc, char** argv)
{
    int slot = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--slot") == 0)
            slot = std::atoi(argv[i + 1]);
    return slot >= 0 && slot <= 3 ? slot : -1;
}

} // namespace velandra::bench
