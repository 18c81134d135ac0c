// torvan: play the game, run a level headless, or check and list the content.

#include "CommandLine.h"

int main(int argc, char** argv) { return TorvanApp::Main(argc, argv, TorvanApp::Play); }
