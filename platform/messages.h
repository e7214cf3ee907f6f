// The programs' own words in the user's language. Every text is written in
// Japanese (CP932), and that text is its own key: a message catalogue in
// GNU gettext's .mo form, compiled from po/LANG.po, maps it to the words of
// another language. Japanese texts are shown as they are.
//
// The language comes from KOVA_LANG when it is set ("ja", "en", ...), else
// from the first of LC_ALL, LC_MESSAGES and LANG that is set: a value naming
// Japanese ("ja", "ja_JP.UTF-8") keeps the Japanese texts; C, POSIX, an
// unset locale and every other language get that language's catalogue, or
// the English one when there is none. Only the values count, so a locale
// that the system has not generated still chooses the language.
//
// The catalogue is LOCALEDIR/LANG/LC_MESSAGES/kova.mo, LOCALEDIR being the
// folder KOVA_LOCALEDIR names, else "locale" beside the program, else
// "../../share/locale" from the program (an installed copy). A catalogue
// that cannot be found or read leaves the Japanese texts, with one line on
// stderr that says so.
#pragma once

// The translation of japanese (a CP932 text), or japanese itself when the
// catalogue has none or the language is Japanese. The result lives as long
// as the program. Safe from any thread.
const char* Tr(const char* japanese);

// True when the programs speak Japanese (the texts are the originals).
bool SpeaksJapanese();

// The language the texts are in: "ja", or the catalogue's ("en", "fr", ...).
const char* MessageLanguage();

// Chooses the language as KOVA_LANG would (a command-line option); must come
// before the first Tr.
void ChooseMessageLanguage(const char* language);
