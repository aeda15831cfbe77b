#include "platform/forms/DateParts.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>

namespace {

class TDatePartSelector : public QObject {
public:
    TDatePartSelector(QDateTimeEdit *edit, QLineEdit *text) : QObject(edit), Edit(edit), Text(text) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After the release the cursor stands where the user clicked; a drag
        // that selected text keeps its selection.
        if (watched == Text && event->type() == QEvent::MouseButtonRelease && !Text->hasSelectedText())
            Edit->setSelectedSection(Edit->currentSection());
        return false;
    }

private:
    QDateTimeEdit *Edit;
    QLineEdit *Text;
};

}  // namespace

void SelectDatePartOnClick(QDateTimeEdit *edit)
{
    auto *text = edit->findChild<QLineEdit *>();
    if (text)
        text->installEventFilter(new TDatePartSelector(edit, text));
}
