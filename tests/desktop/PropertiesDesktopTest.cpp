// The properties dialog on a desktop: where the keyboard goes when it opens.
#include "desktop/DesktopFixture.h"
#include "editors/Properties.h"

#include <QLineEdit>
#include <QTabWidget>

namespace {

class PropertiesDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        delete PropertiesForm;
        PropertiesForm = nullptr;
        DesktopTest::TearDown();
    }
};

TEST_F(PropertiesDesktopTest, SetPasswordOpensWithTheKeyboardInThePasswordBox)
{
    StartWith({{"Ann Lee", {{"FirstName", "Ann"}}}});
    PropertiesForm = new TPropertiesForm(*Session, *Form, Form.get());
    ClickNode(QStringLiteral("Ann Lee"));
    bool typedInBox = false;
    WhenModal<TPropertiesForm>([&typedInBox](TPropertiesForm *form) {
        if (QTest::qWaitFor([form] { return form->isActiveWindow(); }, 20000)) {
            // What the user types goes where it is meant to.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s3cret"));
            typedInBox = form->PasswordEdit->text() == QStringLiteral("s3cret");
        }
        form->close();
    });
    Form->Commands.SetPasswordAction->trigger();
    EXPECT_TRUE(typedInBox);
    EXPECT_EQ(PropertiesForm->PageControl->currentWidget(), PropertiesForm->SecurityTabSheet);
}

}  // namespace
