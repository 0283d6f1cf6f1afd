// Developer tool: writes the stand-in content under a content folder (the source tree's by default):
// skinned models of boxes from the mesh builder, their clips, the animator controllers, synthesized
// sounds, the item icons, and STANDINS.md listing every name the game asks for. The output is
// checked in; run the tool again after changing the definitions.
#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/StandIns.h"
#include "host/core/Files.h"

using nlohmann::json;

namespace {

// Floats written as the shortest decimal that reads back the same float, not the double they widen to.
void tidy(json& j) {
    // Rounding to five decimals drops the noise of a float widened to double: 0.46f comes in as
    // about 0.46000001 and leaves as 0.46. Anything smaller than 0.000005 in size becomes zero.
    // JSON integers and strings are not floats and stay as they are.
    if (j.is_number_float()) {
        double v = j.get<double>();
        j = std::round(v * 1e5) / 1e5;
    } else if (j.is_array() || j.is_object()) {
        // The loop goes by reference, so nested values are changed in place; for an object it
        // visits the values and leaves the keys alone.
        for (auto& e : j) tidy(e);
    }
}

// One entry of `list` per line, so diffs of regenerated files stay readable.
std::string linesOf(const std::string& key, json list) {
    // The key goes in without JSON escaping, so it must be a plain word such as "clips". An empty
    // list still gives valid JSON, an empty array.
    std::string out = "{\"" + key + "\": [\n";
    for (size_t i = 0; i < list.size(); ++i) {
        // The list was taken by value, so the rounding does not reach the caller's data.
        tidy(list[i]);
        // JSON allows no comma after the last entry, so that one ends in a bare newline.
        out += list[i].dump() + (i + 1 < list.size() ? ",\n" : "\n");
    }
    return out + "]}\n";
}

// Indents the model by one space per level but keeps each piece on a single line. The pieces are
// taken out, the rest is dumped, and the pieces are spliced back in by hand before the closing
// brace.
std::string modelText(const host::SkinnedModel& m) {
    json j = m.toJson();
    // Copied before the erase below, which would otherwise destroy them.
    json pieces = j["pieces"];
    j.erase("pieces");
    tidy(j);
    // The object must still have some member without its pieces, since the text added below starts
    // with a comma.
    std::string head = j.dump(1);
    // The dump ends in a newline and the brace. Only the brace goes, so the comma that follows
    // stands on a line of its own.
    head.pop_back();  // the closing brace
    std::string out = head + ",\n \"pieces\": [\n";
    for (size_t i = 0; i < pieces.size(); ++i) {
        tidy(pieces[i]);
        out += "  " + pieces[i].dump() + (i + 1 < pieces.size() ? ",\n" : "\n");
    }
    return out + " ]\n}\n";
}

// Reports its own failure and returns false instead of ending the run, so the caller only has to
// collect the result.
bool write(const std::string& path, const std::string& text) {
    // The folder comes first: when it cannot be made, the text is not attempted.
    if (!host::Files::createFolders(host::Files::folder(path)) || !host::Files::writeText(path, text)) {
        std::fprintf(stderr, "ashgrove-standins: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Starting from an explicit array makes an empty clip list come out as [] and not as null.
json clipList(const std::vector<std::shared_ptr<host::AnimationClip>>& clips) {
    json a = json::array();
    for (const auto& c : clips) a.push_back(c->toJson());
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    cli::CommandLine cl("ashgrove-standins", "[CONTENT]",
                        "Writes the stand-in models, clips, controllers, sounds, item icons and STANDINS.md under CONTENT\n"
                        "(the source tree's content folder when not given).");
    cl.addOperand("CONTENT", root, false);
    cl.addLogLevel();
    if (cli::Result r = cl.parse(argc, argv); r != cli::Result::Run) return cli::CommandLine::exitCode(r);
    if (root.empty()) root = ASHGROVE_CONTENT_DIR;
    using namespace standins;
    // Cleared by any failed step, while the run goes on. With "ok &= write(...)" the write happens
    // even when ok is already false; "ok = ok && write(...)" would skip everything after the first
    // failure.
    bool ok = true;

    // Kept past the writing of the models: the manifest below reads its bone, humanoid and piece
    // tables from this same object.
    const host::SkinnedModel zombie = humanoid("Zombie", "zombie", {0.46f, 0.55f, 0.42f, 1});
    // The weapon mount's offset under "Hand_R", as the soldier body sets it.
    const host::SkinnedModel soldier = soldierHumanoid("Soldier", "soldier", {0.42f, 0.45f, 0.3f, 1},
                                                       {-0.121f, 0.0058f, -0.0205f}, {-61.236f, -18.478f, 20.413f});
    // The quadruped is built twice because its two users differ in how they are animated: this one
    // names a controller, the legacy one lists its clips and a default clip in the model itself.
    host::SkinnedModel animal = quadruped();
    animal.controller = "animal";
    host::SkinnedModel animalLegacy = quadruped();
    animalLegacy.name = "AnimalLegacy";
    animalLegacy.legacyClips = animalClipNames();
    animalLegacy.legacyDefault = "Idle";
    const host::SkinnedModel hands = viewModel();
    const host::SkinnedModel wolf = animalSpecies("wolf"), rabbit = animalSpecies("rabbit"),
                             spider = animalSpecies("spider"), tiger = animalSpecies("tiger");
    // The first item is the file name, which is separate from the model's own name. The pointers
    // refer to the locals above, so those must stay alive until the loop is done. A new model
    // needs an entry here and a row in the manifest's hand-written model table.
    const std::pair<const char*, const host::SkinnedModel*> models[] = {
        {"zombie", &zombie}, {"soldier", &soldier}, {"animal", &animal}, {"animal_legacy", &animalLegacy},
        {"viewmodel", &hands}, {"wolf", &wolf}, {"rabbit", &rabbit}, {"spider", &spider}, {"tiger", &tiger}};
    for (const auto& [file, m] : models) ok &= write(root + "/anim/models/" + file + ".json", modelText(*m));

    // Held in variables because the manifest's clip table goes through the same three sets again.
    auto human = humanoidClips(), first = viewModelClips(), beast = quadrupedClips();
    ok &= write(root + "/anim/clips/humanoid.json", linesOf("clips", clipList(human)));
    ok &= write(root + "/anim/clips/viewmodel.json", linesOf("clips", clipList(first)));
    ok &= write(root + "/anim/clips/animal.json", linesOf("clips", clipList(beast)));
    // Taken by copy, since tidy() changes the controller in place.
    for (auto [name, ctl] : controllers()) {
        tidy(ctl);
        ok &= write(root + "/anim/controllers/" + name + ".json", ctl.dump(1) + "\n");
    }

    const auto all = sounds();
    for (const Sound& s : all) {
        auto bytes = wavFile(s.samples, kSoundRate);
        // Sounds are binary and so bypass write(), but they follow its rule: report, clear ok and
        // go on with the next sound.
        if (!host::Files::createFolders(root + "/sounds") || !host::Files::writeBytes(root + "/sounds/" + s.name + ".wav", bytes)) {
            std::fprintf(stderr, "ashgrove-standins: cannot write sound %s\n", s.name.c_str());
            ok = false;
        }
    }

    ok &= writeItemIcons(root);

    // The manifest.
    std::string md = "# Stand-in content\n\n"
                     "Written by `ashgrove-standins` (app/ashgrove_standins.cpp); regenerate rather than edit by hand.\n"
                     "Everything here is our own: boxes from the mesh builder, keyframes from pose functions, sounds "
                     "from a small synthesizer.\n\n"
                     "## Models (`anim/models/<name>.json`, built with `SkinnedModel::load(name)->instantiate(world)`)\n\n"
                     "| model | what it is |\n|---|---|\n"
                     "| zombie | the humanoid with the zombie controller |\n"
                     "| soldier | the humanoid with the two-layer soldier controller (legs, torso above \"Bip01 Spine1\"), "
                     "an aiming bone \"Bip01 SpineAim\" (its humanoid Spine) and the weapon hand \"Hand_R\" |\n"
                     "| animal | a four-legged animal with the animal controller |\n"
                     "| animal_legacy | the same animal with clips \"Idle\", \"Run\", \"Attack\", \"Die\" on a clip player |\n"
                     "| viewmodel | the first-person hands with every first-person clip on a clip player |\n"
                     "| wolf, rabbit, spider, tiger | the wild animals: the animal skeleton and controller, each with its "
                     "own shape (the spider's eight legs hang two on each leg bone) |\n\n"
                     "### Humanoid bones\n\n";
    // A bone's parent is an index into this same list, and a negative one marks a root. A bone
    // with parent 0 is therefore listed as under the name of bones[0].
    for (const auto& b : zombie.bones)
        md += "- \"" + b.name + "\"" + (b.parent >= 0 ? " under \"" + zombie.bones[size_t(b.parent)].name + "\"" : " (root bone)") + "\n";
    md += "\nHumanoid map:";
    for (const auto& h : zombie.humanoid) md += " " + host::enumName(h.bone) + " \"" + h.boneName + "\";";
    // This paragraph is fixed text, unlike the lists around it, so a change to the soldier's
    // skeleton has to be repeated here by hand.
    md += "\n\nThe soldier adds \"Bip01 SpineAim\" and \"Bip01 SpineAimInv\" between \"Bip01 Pelvis\" and \"Bip01 Spine\" "
          "(turned and turned back, so nothing changes at rest; the aiming pitch turns the first), and \"Hand_R\" under "
          "\"Bip01 R Hand\", where the soldier body mounts its weapon. Its chest box hangs on \"Bip01 SpineAimInv\" (where "
          "\"Bip01 Spine2\" holds it at rest), so a shot into the chest counts as a torso hit.\n\n### Humanoid pieces (one skinned mesh renderer each)\n\n";
    for (const auto& p : zombie.pieces) {
        md += "- \"" + p.name + "\": bones";
        for (const auto& b : p.bones) md += " \"" + b + "\"";
        md += "\n";
    }
    // Also fixed text: it does not follow viewModel() when bones there are renamed or turned.
    md += "\n### First-person bones\n\n\"Bone7\" eyes, \"Bone27\" left hand, \"Bone49\" right hand (the held item), under \"Bone1\", which hangs on "
          "\"Bone0\": the rig turns the hands a quarter turn and \"Bone0\" turns them back, so the bones below it are "
          "laid out as the camera sees them (x right, y up, z ahead). The hand bones are turned so that an item in its "
          "default pose in the hand points its front (its -x) ahead.\n\n"
          "### Animal bones\n\n";
    for (const auto& b : animal.bones) md += "\"" + b.name + "\" ";
    md += "\n\n## Clips (`anim/clips/*.json`)\n\n| clip | length | wrap |\n|---|---|---|\n";
    // Pointers let one loop walk the three sets without copying them. The rows come out in the
    // order humanoid, first-person, animal.
    for (const auto* set : {&human, &first, &beast})
        for (const auto& c : *set) {
            char len[32];
            // Two decimals, so a clip of 1.5 seconds reads "1.50 s". The size given to snprintf
            // cuts an overlong number short instead of running past the buffer.
            std::snprintf(len, sizeof len, "%.2f s", c->length());
            md += "| " + c->name() + " | " + len + " | " + host::enumName(c->wrapMode()) + " |\n";
        }
    md += "\n## Controllers (`anim/controllers/<name>.json`): states\n\n| controller / layer / state | clip: use |\n|---|---|\n";
    for (const Entry& e : controllerEntries()) md += "| " + e.name + " | " + e.use + " |\n";
    // The rate is spelled out here, while the files are written at kSoundRate; the two must be
    // changed together.
    md += "\n## Sounds (`sounds/<name>.wav`, mono 22050 Hz, loaded with `AudioClip::load(name)`, named in scene files as `{\"asset\": \"<name>\"}`)\n\n| sound | use |\n|---|---|\n";
    for (const Sound& s : all) md += "| " + s.name + " | " + s.use + " |\n";
    md += "\n## Item icons (`icons/<kind>.png`, " + std::to_string(kIconSize) + "x" + std::to_string(kIconSize) +
          " with a see-through background, loaded with `Sprite::load(kind)`, named in scene files as `{\"asset\": \"<kind>\"}`)\n\n"
          "Each kind's stand-in model (`StandInItem`, items/StandInItem.cpp) drawn alone by the icon renderer "
          "(`NewIconRenderer::renderIcon`):";
    // The names come from iconKinds(), but the further icons named after them are typed in and
    // need updating by hand.
    for (ItemType t : iconKinds()) md += " " + host::enumName(t);
    md += "\n\nAlso `House` (the shop's free rows, `AssetRef_Icon_House`), `ShoppingCart` (a trader's mark, "
          "`AssetRef_Icon_ShoppingCart`) and `ui_cell` (the background of an inventory grid's cell).\n";
    // Written last and even after an earlier failure, so the manifest can list a file that this
    // run could not write. The exit code tells the two cases apart.
    ok &= write(root + "/STANDINS.md", md);

    std::printf("ashgrove-standins: %s under %s\n", ok ? "written" : "FAILED", root.c_str());
    return ok ? 0 : 1;
}
