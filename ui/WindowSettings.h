#pragma once

#include <QList>
#include <QObject>

class QSettings;
class QWidget;
class TLineView;
class TMForm;
struct TStartOptions;

// What the window remembers between runs in the platform's settings file: the line and the
// instrument chosen, the quick scan's time-out, where the window and its views stood and which
// views were open, and the line view's list file. Saved each time the window is asked to close, so
// that a refused close loses nothing either.
class TWindowSettings : public QObject {
    Q_OBJECT
public:
    // Views: the windows of the views, each known by its objectName.
    TWindowSettings(TMForm* Form, const QList<QWidget*>& Views);

    // The last run's settings onto the window and its views, after the command line's: the
    // reset forgets them first, a time-out given replaces the one remembered. A line whose
    // device no port stands for any more keeps the window's defaults, as does anything not
    // valid.
    void Restore(const TStartOptions& Options);
    void Save() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void RestoreLine(const QSettings& Settings);
    void RestoreInstrument(const QSettings& Settings);
    void RestoreViews(const QSettings& Settings);
    static void RestoreLineList(TLineView* Line, const QString& Path);
    int RememberedPortItem(const QSettings& Settings) const;

    TMForm* FForm;
    QList<QWidget*> FViews;
};
