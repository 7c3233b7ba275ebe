#pragma once

#include "TestTimeouts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Answers the next modal window of type Window that opens, from a timer, while the code under
// test waits in it: the answer gets the window and closes it (for example by clicking a
// button). Modal windows of other types, such as a dialog that opened the one awaited, are left
// alone. The returned flag is set once the window was answered; after the bound it gives up.
template <typename Window>
std::shared_ptr<bool> answerNextModal(std::function<void(Window *)> answer, int boundMsecs = 60000)
{
    auto answered = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    timer->setInterval(5);
    const QDeadlineTimer deadline(scaledTimeout(boundMsecs));
    QObject::connect(timer, &QTimer::timeout, [timer, answer, answered, deadline]() {
        if (deadline.hasExpired()) {
            timer->deleteLater();
            timer->stop();
            return;
        }
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        *answered = true;
        answer(window);
    });
    timer->start();
    return answered;
}
