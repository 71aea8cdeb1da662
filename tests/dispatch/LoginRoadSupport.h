#pragma once

// The fixture of the dispatch tests that start at the login window, as a user starts the day:
// no menu stand-in, the demo connection in the settings file (pointed at the protocol test
// server when one is given), "DM1" opening the dispatch console, and nothing of the run context
// filled but by the login itself.

#include "DispatchTestSupport.h"
#include "TdsTestServer.h"
#include "access/MenuWindows.h"
#include "access/fLogin.h"
#include "access/frmMenu.h"

#include <QLineEdit>
#include <QPushButton>

namespace despachos::test {

class LoginRoadTest : public DispatchTest {
protected:
    // Call from SetUp, after DispatchTest::SetUp(); with a server, the demo connection reaches
    // the database through it.
    void startAtTheLogin(const TdsTestServer* server) {
        delete menu;
        menu = nullptr;
        demo.writeDemoConnection();
        if (server) {
            IniFile settings = IniFile::load(demo.settingsPath());
            settings.setValue(QStringLiteral("CONEXION1"), QStringLiteral("SERVER"), server->dataSource());
            ASSERT_TRUE(settings.save(demo.settingsPath()));
        }
        registerMenuWindow("DM1", [] { return &frmMov_DespachosCon::instance(); });
        // Everything the login fills must come from the login.
        runContext().UserCode.clear();
        runContext().MainConnectionString.clear();
    }

    void TearDown() override {
        registerMenuWindow("DM1", {});
        DispatchTest::TearDown();
    }

    // demo/demo through the login window, up to the main menu.
    frmMenu& logIn() {
        fLogin& login = fLogin::instance();
        login.show();
        EXPECT_TRUE(waitActive(&login));
        control<QLineEdit>(&login, "tUsuario")->setText("demo");
        control<QLineEdit>(&login, "tClave")->setText("demo");
        control<QPushButton>(&login, "cLogIn")->click();
        settle();
        frmMenu& mainMenu = frmMenu::instance();
        EXPECT_TRUE(waitActive(&mainMenu)) << ui.messageTexts().join('|').toStdString();
        return mainMenu;
    }
};

// The login road over the protocol test server, nothing kept from an earlier test.
class ServerRoadTest : public LoginRoadTest {
protected:
    void SetUp() override {
        LoginRoadTest::SetUp();
        TdsTestServer::clearKeptConnections();
        m_server = std::make_unique<TdsTestServer>(demo.databasePath());
        ASSERT_TRUE(m_server->isValid());
        startAtTheLogin(m_server.get());
        TdsTestServer::writeTimeouts(demo.settingsPath(), 5, 6);
    }

    void TearDown() override {
        LoginRoadTest::TearDown();
        m_server->stop();
        TdsTestServer::clearKeptConnections();
        m_server.reset();
    }

    std::unique_ptr<TdsTestServer> m_server;
};

} // namespace despachos::test
