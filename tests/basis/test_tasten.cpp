// Left and right Ctrl and Shift from the native key codes of each platform: only the left keys
// are comment keys.
#include "basis/tasten.h"

#include <QTest>

using namespace basis;

class test_tasten : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void seite_data()
    {
        QTest::addColumn<QString>("plattform");
        QTest::addColumn<uint>("scancode");
        QTest::addColumn<uint>("virtuell");
        QTest::addColumn<int>("taste");
        const int keine = int(linkeTaste::keine), strg = int(linkeTaste::strg), shift = int(linkeTaste::shift);
        // X11: the key symbol; the scan codes (37 left, 105 right Ctrl) play no part.
        QTest::newRow("xcb Control_L") << "xcb" << 37u << 0xffe3u << strg;
        QTest::newRow("xcb Control_R") << "xcb" << 105u << 0xffe4u << keine;
        QTest::newRow("xcb Shift_L") << "xcb" << 50u << 0xffe1u << shift;
        QTest::newRow("xcb Shift_R") << "xcb" << 62u << 0xffe2u << keine;
        QTest::newRow("xcb Taste w") << "xcb" << 25u << 0x77u << keine;
        QTest::newRow("wayland Control_L") << "wayland" << 37u << 0xffe3u << strg;
        QTest::newRow("wayland Shift_R") << "wayland" << 62u << 0xffe2u << keine;
        // Windows: the scan code with the extended bit; the virtual key is VK_CONTROL or VK_SHIFT for both sides.
        QTest::newRow("windows Strg links") << "windows" << 0x1du << 0x11u << strg;
        QTest::newRow("windows Strg rechts") << "windows" << 0x11du << 0x11u << keine;
        QTest::newRow("windows Shift links") << "windows" << 0x2au << 0x10u << shift;
        QTest::newRow("windows Shift rechts") << "windows" << 0x36u << 0x10u << keine;
        QTest::newRow("windows X11-Symbol") << "windows" << 0u << 0xffe3u << keine;
        // macOS: the virtual key code.
        QTest::newRow("cocoa Control links") << "cocoa" << 0u << 0x3bu << strg;
        QTest::newRow("cocoa Control rechts") << "cocoa" << 0u << 0x3eu << keine;
        QTest::newRow("cocoa Shift links") << "cocoa" << 0u << 0x38u << shift;
        QTest::newRow("cocoa Shift rechts") << "cocoa" << 0u << 0x3cu << keine;
        QTest::newRow("cocoa Windows-Scancode") << "cocoa" << 0x1du << 0u << keine;
    }
    void seite()
    {
        QFETCH(QString, plattform);
        QFETCH(uint, scancode);
        QFETCH(uint, virtuell);
        QTEST(int(linkeTasteErkennen(plattform, scancode, virtuell)), "taste");
    }
};

QTEST_GUILESS_MAIN(test_tasten)
#include "test_tasten.moc"
