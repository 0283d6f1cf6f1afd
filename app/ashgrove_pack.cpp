// Developer tool: packs a world folder into what the content host serves. Every folder under
// <world>/bundles/<name>/ becomes the package "andr_<name>.zip" (one entry named <name> holding
// the bundle), every folder under <world>/classes/<name>/ becomes the script archive
// "<name>.class" (a zip of its files, scrambled with the game's byte table), and
// <world>/ashgrove.xml is written out with "@HOST@" replaced by the content host and
// "@MD5:<file>@" by the checksum of a packed file.
//
// Everything is built and the world list checked in memory first; the same input always gives
// the same bytes, and a failure leaves no output behind.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "foundation/BundleCoding.h"
#include "foundation/PackageBase.h"
#include "foundation/ProjectConfig.h"
#include "host/content/ContentBundle.h"
#include "host/content/Digest.h"
#include "host/content/XmlReader.h"
#include "host/content/Zip.h"
#include "host/core/Files.h"
#include "host/net/Uri.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxListBytes = size_t(4) << 20;
constexpr size_t kMaxScriptFileBytes = size_t(1) << 20;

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

struct PackedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<fs::path> sortedEntries(const fs::path& folder, bool folders) {
    std::error_code ec;
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (!e.is_symlink() && (folders ? e.is_directory() : e.is_regular_file())) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The packages and script archives of the world, in name order; an error text when one fails.
std::string packAll(const fs::path& world, std::vector<PackedFile>& out) {
    for (const auto& dir : sortedEntries(world / "bundles", true)) {
        std::string name = dir.filename().string();
        if (!validBundleName(name)) return "bad bundle folder name " + name;
        auto bundle = host::buildBundleFromFolder(dir);
        if (!bundle) return "bundle " + name + " could not be built";
        auto package = host::buildPackage(name, *bundle);
        if (!package) return "package " + name + " could not be built";
        out.push_back({"andr_" + name + ".zip", std::move(*package)});
    }
    for (const auto& dir : sortedEntries(world / "classes", true)) {
        std::string name = dir.filename().string();
        if (!validBundleName(name)) return "bad script archive folder name " + name;
        std::vector<host::ZipEntryData> entries;
        for (const auto& f : sortedEntries(dir, false)) {
            auto bytes = host::Files::readBytes(f.string(), kMaxScriptFileBytes);
            if (!bytes) return "could not read " + f.string();
            entries.push_back({f.filename().string(), std::move(*bytes)});
        }
        auto zip = host::buildZip(entries);
        if (!zip) return "script archive " + name + " could not be built";
        BundleCoding::Descrypt(*zip);  // the same routine scrambles
        out.push_back({name + ".class", std::move(*zip)});
    }
    return "";
}

// Fills in the placeholders; an error text when one names no packed file.
std::string fillIn(std::string& text, const std::string& hostName,
                   const std::map<std::string, std::string>& md5) {
    for (size_t at; (at = text.find("@HOST@")) != std::string::npos;) text.replace(at, 6, hostName);
    for (size_t at; (at = text.find("@MD5:")) != std::string::npos;) {
        size_t end = text.find('@', at + 5);
        if (end == std::string::npos) return "unterminated @MD5: in ashgrove.xml";
        std::string file = text.substr(at + 5, end - at - 5);
        auto it = md5.find(file);
        if (it == md5.end()) return "ashgrove.xml names an unpacked file " + file;
        text.replace(at, end - at + 1, it->second);
    }
    return "";
}

// Reads the list as the game does; an error text when the game would refuse it or an address on
// the content host names a file that is not packed.
std::string checkWorldList(const std::string& text, const std::string& hostName,
                           const std::set<std::string>& packed) {
    auto reader = host::XmlReader::create(text, kMaxListBytes);
    if (!reader) return "ashgrove.xml is larger than " + std::to_string(kMaxListBytes) + " bytes";
    WorldListContents contents;
    if (!readWorldList(*reader, contents, Constants::maxListEntries)) {
        if (contents.tooManyEntries)
            return "ashgrove.xml holds more than " + std::to_string(Constants::maxListEntries) +
                   " maps and packages, the most the game reads";
        if (reader->hasError()) return "ashgrove.xml is not well-formed XML: " + reader->errorText();
        return "ashgrove.xml: a map has no sceneName or a version is not a number";
    }
    if (contents.maps.empty()) return "ashgrove.xml lists no map";
    host::Uri self = host::Uri::parse("https://" + hostName + "/");
    std::vector<std::optional<std::string>> addresses;
    for (const auto& m : contents.maps)
        addresses.insert(addresses.end(), {m->package_map, m->package_lighting, m->single_class});
    for (const auto& p : contents.packs) addresses.insert(addresses.end(), {p->package, p->single_class});
    for (const auto& a : addresses) {
        if (!a || a->empty()) continue;
        host::Uri u = host::Uri::parse(*a);
        if (!u.isAbsolute() || u.host() != self.host() || u.port() != self.port()) continue;
        std::string file = u.absolutePath().substr(1);
        if (!packed.count(file)) return "ashgrove.xml names " + *a + ", but no packed file is " + file;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    std::string world, out, hostName;
    cli::CommandLine cl("ashgrove-pack", "WORLD_FOLDER OUT_FOLDER",
                        "Packs a world folder (bundles/, classes/, ashgrove.xml) into what the content host\n"
                        "serves. The same input gives the same files; on failure nothing is written.");
    cl.addOperand("WORLD_FOLDER", world, true);
    cl.addOperand("OUT_FOLDER", out, true);
    cl.add({"--host", "HOST[:PORT]", "the content host the world list names (required)",
            cli::hostAndPort(hostName), true});
    cl.addLogLevel();
    if (cli::Result r = cl.parse(argc, argv); r != cli::Result::Run) return cli::CommandLine::exitCode(r);

    std::string listPath = (fs::path(world) / "ashgrove.xml").string();
    auto list = host::Files::isFile(listPath) ? host::Files::readText(listPath, kMaxListBytes) : std::nullopt;
    if (!list) return fail("no readable ashgrove.xml in " + world);
    std::vector<PackedFile> files;
    if (std::string e = packAll(world, files); !e.empty()) return fail(e);
    std::map<std::string, std::string> md5;
    std::set<std::string> packed;
    for (const auto& f : files) {
        md5[f.name] = host::md5OfBytes(f.bytes);
        packed.insert(f.name);
    }
    std::string text = *list;
    if (std::string e = fillIn(text, hostName, md5); !e.empty()) return fail(e);
    if (std::string e = checkWorldList(text, hostName, packed); !e.empty()) return fail(e);
    files.push_back({"ashgrove.xml", std::vector<uint8_t>(text.begin(), text.end())});

    std::error_code ec;
    fs::path made;  // the outermost folder this run makes, removed on failure
    for (fs::path p = fs::absolute(out, ec); !ec && !p.empty() && !fs::exists(p, ec); p = p.parent_path())
        made = p;
    std::vector<std::string> written;
    auto undo = [&] {
        for (const auto& w : written) host::Files::deleteFile(w);
        if (!made.empty()) fs::remove_all(made, ec);
    };
    if (!host::Files::createFolders(out)) {
        undo();
        return fail("could not make " + out);
    }
    for (const auto& f : files) {
        std::string path = (fs::path(out) / f.name).string();
        if (!host::Files::writeBytes(path, f.bytes)) {
            undo();
            return fail("could not write " + path);
        }
        written.push_back(path);
        if (f.name == "ashgrove.xml")
            std::printf("wrote %s\n", path.c_str());
        else
            std::printf("packed %s (%zu bytes, md5 %s)\n", f.name.c_str(), f.bytes.size(),
                        md5[f.name].c_str());
    }
    return 0;
}
