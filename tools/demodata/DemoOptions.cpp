/*
 * Gives the options screen and the connect panel one shared look and their words. Both layout
 * functions pass the same style to the testkit writers together with the caller's top bar, so a
 * change in the style reaches both. The help table names its section titles by text key only, so
 * it relies on the texts function having added those keys to the same data set.
 */
#include "DemoOptions.h"

#include <cstdio>

#include "testkit/OptionsLayoutWriter.h"
#include "testkit/WickWriter.h"

namespace demodata {

namespace {

// The demo's screen is about 160 x 90 layout units; the top bar takes the first 9.
testkit::OptionsLayoutStyle Style() {
  testkit::OptionsLayoutStyle style;
  style.textStyle = "widgets/hud_small_style";
  style.panelSprite = "Sprites/hud/panel";
  style.buttonSprite = "Sprites/button/m";
  style.buttonPressedSprite = "Sprites/button_pressed/m";
  style.sliderTrackSprite = "Sprites/ui_loading/bar";
  style.sliderFillSprite = "Sprites/ui_loading/bar_fill";
  style.sliderKnobSprite = "Sprites/hud/star";
  style.unit = 0.12;
  // One unit more than the 9 the top bar takes, so the content starts just clear of it.
  style.topGap = 10;
  return style;
}

}  // namespace

std::vector<std::string> OptionsScenes(const std::string& topBar) { return testkit::OptionsNodes(Style(), topBar); }

std::string ConnectPanelFile(const std::string& topBar) { return testkit::ConnectPanelFile(Style(), topBar); }

void AddOptionsTexts(testkit::TextsWriter& texts, bool french) {
  // Takes both languages side by side, so a key cannot be added in one and forgotten in the other.
  // The French keeps to unaccented letters.
  const auto text = [&texts, french](const char* key, const char* english, const char* inFrench) {
    texts.Add(key, french ? inFrench : english);
  };
  text("STR_TOP_BAR_OPTIONS", "Options", "Options");
  text("STR_MENU_OPTIONS_SOUND", "Sound", "Son");
  text("STR_MENU_OPTIONS_LANGUAGE", "Language", "Langue");
  text("STR_MENU_OPTIONS_HELP", "Help", "Aide");
  text("STR_MENU_OPTIONS_ABOUT", "About", "A propos");
  text("STR_MENU_OPTIONS_ACCOUNT_DELETION", "Delete account", "Supprimer le compte");
  text("STR_MENU_OPTIONS_RESET", "Erase save", "Effacer");
  text("STR_MENU_OPTIONS_SFX", "Effects", "Effets");
  text("STR_MENU_OPTIONS_MUSIC", "Music", "Musique");
  text("STR_MENU_OPTIONS_CUSTOMER_CARE", "Support", "Assistance");
  text("STR_MENU_OPTIONS_PRIVACY", "Privacy", "Confidentialite");
  text("STR_MENU_OPTIONS_TERMS", "Terms", "Conditions");
  text("STR_MENU_OPTIONS_COOKIES", "Cookies", "Cookies");
  text("STR_MENU_OPTIONS_REPLAY_TUTORIAL", "Replay tutorial", "Rejouer le tutoriel");
  text("STR_MY_CHOICE", "My choices", "Mes choix");
  // Reads like STR_MENU_OPTIONS_RESET in English, but the French is longer here, so the two keys
  // cannot be merged.
  text("STR_MENU_OPTIONS_RESET_1", "Erase save", "Effacer la sauvegarde");
  text("STR_MENU_RESET_1", "Erase all your progress?", "Effacer toute votre progression ?");
  text("STR_MENU_RESET_2", "This cannot be undone. Continue?", "C'est definitif. Continuer ?");
  text("STR_MENU_RESET_BODY_1", "Last chance: erase everything?", "Derniere chance : tout effacer ?");
  text("STR_TUTORIAL_START_TITLE", "Tutorial", "Tutoriel");
  text("STR_TUTORIAL_REPLAY_BODY", "Play the basic controls again?", "Rejouer les commandes de base ?");
  text("STR_HELP_RUNNING", "Running", "Courir");
  text("STR_HELP_GIMMICKS", "Gimmicks", "Mecanismes");
  text("STR_HELP_BOSSES", "Bosses", "Boss");
  text("STR_VANTOREL_CONNECT_TITLE", "Connect", "Connexion");
  text("STR_VANTOREL_CONNECT_FORUM", "Forum", "Forum");
  text("STR_VANTOREL_CONNECT_CUSTOMER_CARE", "Support", "Assistance");
  text("STR_VANTOREL_CONNECT_MORE_GAMES", "More games", "Plus de jeux");
  text("STR_ABOUT_START", "Brevane demo", "Demo Brevane");
  // The %s is passed on as it stands; nothing here fills it in.
  text("STR_ABOUT_VERSION", "Version %s", "Version %s");
  for (int i = 1; i <= 45; ++i) {
    char key[24];
    char line[48];
    std::snprintf(key, sizeof key, "STR_ABOUT_%03d", i);
    std::snprintf(line, sizeof line, french ? "Credits, ligne %d" : "Credits, line %d", i);
    texts.Add(key, line);
  }
}

std::string HelpTable() {
  // A bare help element without an XML header, indented to sit inside a larger document. The
  // bosses section keeps an empty hints element, so all three sections have the same shape.
  return "  <help>\n"
         "    <section title=\"STR_HELP_RUNNING\"><hints>"
         "<hint ref=\"tutorial_popup/tutorial_ingame_hint\"/></hints></section>\n"
         "    <section title=\"STR_HELP_GIMMICKS\"><hints>"
         "<hint ref=\"tutorial_popup/tutorial_ingame_booster_hint\"/></hints></section>\n"
         "    <section title=\"STR_HELP_BOSSES\"><hints/></section>\n"
         "  </help>\n";
}

}  // namespace demodata
