// The copying editor of the two-process clipboard test: copies a preset file
// with its product, sub-product and module descriptors through a copy session,
// says "published" on stdout once CLIPBOARD is its own, and answers the other
// process's requests until its stdin closes (or two minutes pass).
#include "KT_Clipboard.h"
#include "KT_CocoaClipboard.h"
#include "PlatformRunLoop.h"
#include "PlatformX11Clipboard.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::shared_ptr<platform::X11ClipboardBridge> bridge = platform::X11ClipboardBridge::general();
    if (!bridge)
        return 3;
    KT_Clipboard::Clipboard clipboard;
    auto seen = std::make_shared<long>(0);
    {
        auto session = std::make_shared<KT_Cocoa::CopySession>(&clipboard, seen);
        KT::Copy::getClipboard(session).addItem(KT_Clipboard::Item()
                                                    .addFile(argv[1], KT_Clipboard::kModulePreset)
                                                    .addString("Brindlesky", KT_Clipboard::kProduct)
                                                    .addString("Brindlesky Stereo", KT_Clipboard::kSubProduct)
                                                    .addString("main", KT_Clipboard::kShortModuleType));
    }
    if (!bridge->ownsSelection())
        return 4;
    std::printf("published\n");
    std::fflush(stdout);
    const double deadline = platform::RunLoop::now() + 120;
    while (platform::RunLoop::now() < deadline) {
        platform::RunLoop::current().runFor(0.01, platform::RunLoopMode::Default);
        pollfd in { STDIN_FILENO, POLLIN, 0 };
        char byte = 0;
        if (poll(&in, 1, 0) == 1 && read(STDIN_FILENO, &byte, 1) <= 0)
            break;
    }
    return 0;
}
