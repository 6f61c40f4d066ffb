// bundle-pack --source DIR --output DIR --version V [--lua-version V]
//             [--packaged DIR] [--clean]
#include <CLI/CLI.hpp>
#include <iostream>

#include "tools/bundle_pack/packer.h"

// Turns the command line into Options and leaves the work to Run; a failure goes to stderr with
// exit status 1.
int main(int argc, char** argv) {
  BundlePack::Options options;
  std::string source, output, packaged;
  CLI::App app{"Packs a folder of asset sources into bundles and the update-server layout."};
  app.add_option("--source", source, "folder of bundle sources")->required();
  app.add_option("--output", output, "update-server folder to write")->required();
  app.add_option("--version", options.version, "asset version (manifest name, version.txt)")->required();
  app.add_option("--lua-version", options.luaVersion, "Lua version (Lua list name); defaults to --version");
  app.add_option("--packaged", packaged, "packaged-files folder to write (file_list.txt, AssetBundle/)");
  app.add_flag("--clean", options.clean, "empty the output folders first (only ones bundle-pack wrote)");
  // Returns from main by itself on a bad command line or --help.
  CLI11_PARSE(app, argc, argv);
  options.source = source;
  options.output = output;
  // Stays empty without --packaged, and Run then writes no packaged folder.
  options.packaged = packaged;

  std::string error;
  // Sources are packed in memory before anything is cleaned or written, so a bad source leaves the
  // old output intact.
  if (!BundlePack::Run(options, error)) {
    std::cerr << "bundle-pack: " << error << "\n";
    return 1;
  }
  return 0;
}
