#include "PopupShown.h"

#include "Guarded.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

namespace {

// The list's view is shown with the popup that holds it; QComboBox tells nobody.
class TPopupWatch : public QObject {
public:
    TPopupWatch(QObject* Parent, std::function<void()> Shown)
        : QObject(Parent), FShown(std::move(Shown)) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Show)
            RunGuarded(FShown);
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FShown;
};

} // namespace

void OnPopupShown(QComboBox* Box, std::function<void()> Shown) {
    Box->view()->installEventFilter(new TPopupWatch(Box, std::move(Shown)));
}
