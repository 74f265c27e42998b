#pragma once

#include <QObject>
#include <QVariant>

// The integer Tag of a control: the register that a command button writes.
inline int Tag(const QObject* Control) {
    return Control->property("Tag").toInt();
}

inline void SetTag(QObject* Control, int Value) {
    Control->setProperty("Tag", Value);
}
