// The simulator's console commands, one per line (numbers 0-based, as in the
// data files and on the wire):
//   route SRC DST               route a source (or "off") to a destination
//   rename src|dst N NAME       rename a channel (1..8 printable ASCII characters)
//   inhibit DST SRC on|off      inhibit or allow a source for a destination
//   link down|up                the server's serial link to the switcher
//   ignore takes on|off         drop the panels' takes without a word
//   salvo N                     execute a salvo
//   drop                        close every TCP connection
//   query                       send a device query to every panel
//   show                        print channels, routes and salvos
//   help                        print this list
//   quit                        stop the simulator
#pragma once

#include <QString>

namespace sim {

class Simulator;

QString consoleHelp();

// Runs one command line; returns false when the line asks to quit.
bool runConsoleCommand(Simulator& simulator, const QString& line);

} // namespace sim
