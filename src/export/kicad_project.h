// A KiCad 6 project of the design: the project file, the schematic and its
// netlist, a
// project symbol library with the symbols the schematic uses, a project
// footprint library with the footprints KiCad's own library lacks (the
// TO-66), both library tables, and a starting board with the footprints
// placed, linked to the schematic's symbols and on their nets. Pure text: the
// host reads the installed footprints and writes the files.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_state.h"
#include "export/export_parts.h"

namespace vesk {

struct ProjectFile {
  std::string path;  // inside the project folder: "regulator.kicad_sch", "vesk.pretty/TO-66.kicad_mod"
  std::string text;
};

struct KicadProject {
  std::vector<ProjectFile> files;
  std::vector<std::string> missing;  // footprints not given, left off the board
  std::string error;                 // why the design cannot be exported; files empty then
};

// The project library's name, as the tables and footprint names give it.
inline constexpr const char* kProjectLibrary = "vesk";

// The footprints of KiCad's installed library the board needs ("Lib:Name").
std::vector<std::string> project_footprints(const DesignState& design, const ExportSettings& settings);

// `footprints` maps "Lib:Name" to the installed .kicad_mod text; `name` is
// the project's name (its files' stem).
KicadProject kicad_project(const DesignState& design, const ExportSettings& settings, std::string_view name,
                           const std::map<std::string, std::string>& footprints);

}  // namespace vesk
