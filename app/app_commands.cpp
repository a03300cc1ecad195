/*
 * Registers the application's command handlers. These cover the key-mapping listing for each
 * terminal type, do-nothing handlers for the authoring tool's commands (the first group also shown
 * disabled), and empty handlers for the id ranges of the two recent lists. It also keeps the order
 * of a recent-name list and copies the CANDE editing flag to each open view's connection.
 */
#include "app_commands.h"

#include "key_maps.h"
#include "resources.h"
#include "term_view.h"
#include "vardaapp.h"

namespace {
// Commands of the authoring tool that this program answers without doing anything: some are shown
// disabled, the others are taken and ignored. No menu or toolbar of the program holds them.
constexpr UINT kDisabledAuthoringCommands[] = {32772, 32775, 32776, 32778, 32779, 32782,       32787,
                                               32788, 32789, 32796, 32864, 32886, ID_FILE_OPEN};
// These get a command handler but no update handler, unlike the list above.
constexpr UINT kIgnoredAuthoringCommands[] = {32780, 32831, 32837, 32853, 32854, 32913, 32946};
// "Recent Connections" and "Recent Scripts".
constexpr UINT kRecentConnectionsFirst = 40000;
// Each range is inclusive and holds ten ids.
constexpr UINT kRecentConnectionsLast = 40009;
constexpr UINT kRecentScriptsFirst = 40020;
constexpr UINT kRecentScriptsLast = 40029;
} // namespace

void AddToRecentList(std::vector<std::string>* names, const std::string& name) {
    if (name.find('!') != std::string::npos || names->empty()) return;
    // The default is "not found": the shift then starts at the last slot, so the last entry falls
    // out.
    size_t found = names->size() - 1;
    // The search stops before the last slot, so a match there is handled like a new name. For
    // [a,b,c], "b" gives found=1 and the result [b,a,c]. "d" gives found=2 and the result [d,a,b].
    for (size_t i = 0; i + 1 < names->size(); ++i)
        if ((*names)[i] == name) {
            found = i;
            break;
        }
    for (size_t i = found; i > 0; --i)
        (*names)[i] = (*names)[i - 1];
    (*names)[0] = name;
}

void InstallAppCommands(CVardaApp* app) {
    app->OnCommand(ID_KEY_MAPPINGS_T27, [app] { app->ShowKeyMappings(KEYMAP_T27); });
    app->OnCommand(ID_KEY_MAPPINGS_3270, [app] { app->ShowKeyMappings(KEYMAP_IBM3270); });
    app->OnCommand(ID_KEY_MAPPINGS_5250, [app] { app->ShowKeyMappings(KEYMAP_IBM5250); });
    for (UINT id : kDisabledAuthoringCommands) {
        app->OnCommand(id, [] {});
        // The handler takes the command and the update handler shows it disabled; both are needed.
        app->OnUpdateCommandUI(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
    }
    for (UINT id : kIgnoredAuthoringCommands)
        app->OnCommand(id, [] {});
    // Taking the whole range makes every recent item do nothing.
    app->OnCommandRange(kRecentConnectionsFirst, kRecentConnectionsLast, [](UINT) {});
    app->OnCommandRange(kRecentScriptsFirst, kRecentScriptsLast, [](UINT) {});
}

void CVardaApp::ApplyCandeEditing() {
    // Views without a connection are skipped.
    for (CVardaView* view : g_viewList)
        if (view->m_pConn) view->m_pConn->candeMode = g_doCandeEditing;
}
