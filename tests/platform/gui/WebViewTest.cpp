// How the web view prints a page.
#include "platform/webview/WebView.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace {

// A page prints at the printer's resolution, never above 600 dots an inch.
TEST(PageResolutionTest, PagesPrintAtThePrintersResolutionUpTo600)
{
    for (const auto &[asked, printed] : {std::pair{1200, 600}, std::pair{600, 600}, std::pair{300, 300}}) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(asked);
        LimitPageResolution(printer);
        EXPECT_EQ(printer.resolution(), printed) << asked;
    }
}

}  // namespace
