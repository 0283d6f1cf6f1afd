// Developer tool: packs a world folder into what the content host serves. Every folder under
// <world>/bundles/<name>/ becomes the package "andr_<name>.zip" (one entry named <name> holding
// the bundle), every folder under <world>/classes/<name>/ becomes the script archive
// "<name>.class" (a zip of its files, scrambled with the game's byte table), and
// <world>/ashgrove.xml is written out with "@HOST@" replaced by the content host and
// "@MD5:<file>@" by the checksum of a packed file.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/BundleCoding.h"
#include "host/content/ContentBundle.h"
#include "host/content/Digest.h"
#include "host/content/Zip.h"
#include "host/core/Files.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "ashgrove-pack: %s\n", what.c_str());
    return 1;
}

bool validBundleName(const std::string& n) {
    if (n.empty() || n[0] == '.') return false;
    for (char c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string world, out, hostName;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--host" && i + 1 < argc)
            hostName = argv[++i];
        else if (world.empty())
            world = a;
        else if (out.empty())
            out = a;
        else
            return fail("unexpected argument " + a);
    }
    if (world.empty() || out.empty() || hostName.empty()) {
        std::fprintf(stderr, "usage: ashgrove-pack WORLD_FOLDER OUT_FOLDER --host HOST[:PORT]\n");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    std::map<std::string, std::string> checksums;  // packed file name -> md5
    auto emit = [&](const std::string& file, const std::vector<uint8_t>& bytes) {
        if (!host::Files::writeBytes((fs::path(out) / file).string(), bytes)) return false;
        checksums[file] = host::md5OfBytes(bytes);
        std::printf("packed %s (%zu bytes, md5 %s)\n", file.c_str(), bytes.size(), checksums[file].c_str());
        return true;
    };
    std::vector<fs::path> bundles;
    for (const auto& e : fs::directory_iterator(fs::path(world) / "bundles", ec))
        if (e.is_directory()) bundles.push_back(e.path());
    std::sort(bundles.begin(), bundles.end());
    for (const auto& dir : bundles) {
        std::string name = dir.filename().string();
        if (!validBundleName(name)) return fail("bad bundle folder name " + name);
        auto bundle = host::buildBundleFromFolder(dir);
        if (!bundle) return fail("bundle " + name + " could not be built");
        auto package = host::buildPackage(name, *bundle);
        if (!package) return fail("package " + name + " could not be built");
        std::string file = "andr_" + name + ".zip";
        if (!emit(file, *package)) return fail("could not write " + file);
    }
    std::vector<fs::path> classes;
    for (const auto& e : fs::directory_iterator(fs::path(world) / "classes", ec))
        if (e.is_directory()) classes.push_back(e.path());
    std::sort(classes.begin(), classes.end());
    for (const auto& dir : classes) {
        std::string name = dir.filename().string();
        if (!validBundleName(name)) return fail("bad script archive folder name " + name);
        std::vector<host::ZipEntryData> entries;
        std::vector<fs::path> files;
        for (const auto& f : fs::directory_iterator(dir, ec))
            if (f.is_regular_file() && !f.is_symlink()) files.push_back(f.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            auto bytes = host::Files::readBytes(f.string(), size_t(1) << 20);
            if (!bytes) return fail("could not read " + f.string());
            entries.push_back({f.filename().string(), std::move(*bytes)});
        }
        auto zip = host::buildZip(entries);
        if (!zip) return fail("script archive " + name + " could not be built");
        BundleCoding::Descrypt(*zip);  // the same routine scrambles
        std::string file = name + ".class";
        if (!emit(file, *zip)) return fail("could not write " + file);
    }
    auto list = host::Files::readBytes((fs::path(world) / "ashgrove.xml").string(), size_t(4) << 20);
    if (!list) return fail("no readable ashgrove.xml in " + world);
    std::string text(list->begin(), list->end());
    for (size_t at; (at = text.find("@HOST@")) != std::string::npos;) text.replace(at, 6, hostName);
    for (size_t at; (at = text.find("@MD5:")) != std::string::npos;) {
        size_t end = text.find('@', at + 5);
        if (end == std::string::npos) return fail("unterminated @MD5: in ashgrove.xml");
        std::string file = text.substr(at + 5, end - at - 5);
        auto it = checksums.find(file);
        if (it == checksums.end()) return fail("ashgrove.xml names an unpacked file " + file);
        text.replace(at, end - at + 1, it->second);
    }
    if (!host::Files::writeText((fs::path(out) / "ashgrove.xml").string(), text))
        return fail("could not write ashgrove.xml");
    std::printf("wrote %s\n", (fs::path(out) / "ashgrove.xml").c_str());
    return 0;
}
