#pragma once
// Event signatures shared by the controls. Handlers receive the control that raised the
// event as Sender and are always called through run_handler (Handlers.h).
#include <QObject>
#include <functional>

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject *Sender)>;
using TKeyPressEvent = std::function<void(TObject *Sender, char &Key)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
