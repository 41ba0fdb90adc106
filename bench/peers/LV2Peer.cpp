#include "LV2Peer.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr size_t kAtomCapacity = 8192;

} // namespace

struct LV2World::Hooks {
    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};
    float sampleRate = 0;
    LV2_Options_Option options[5]{};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
};

LV2World::LV2World(double sampleRate, int32_t maxBlock)
    : world(lilv_world_new()), rate(sampleRate), maxBlock(maxBlock), hooks(std::make_unique<Hooks>()) {
    lilv_world_load_all(world);
    hooks->map.handle = this;
    hooks->map.map = [](LV2_URID_Map_Handle self, const char* uri) {
        return static_cast<LV2World*>(self)->Map(uri);
    };
    hooks->unmap.handle = this;
    hooks->unmap.unmap = [](LV2_URID_Unmap_Handle self, LV2_URID urid) -> const char* {
        auto& known = static_cast<LV2World*>(self)->uris;
        return urid >= 1 && urid <= known.size() ? known[urid - 1].c_str() : nullptr;
    };
    hooks->sampleRate = float(sampleRate);
    const uint32_t intType = Map(LV2_ATOM__Int), floatType = Map(LV2_ATOM__Float);
    auto option = [&](const char* key, uint32_t size, uint32_t type, const void* value) {
        return LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, Map(key), size, type, value};
    };
    hooks->options[0] = option(LV2_BUF_SIZE__maxBlockLength, sizeof(int32_t), intType, &this->maxBlock);
    hooks->options[1] = option(LV2_BUF_SIZE__minBlockLength, sizeof(int32_t), intType, &minBlock);
    hooks->options[2] = option(LV2_BUF_SIZE__nominalBlockLength, sizeof(int32_t), intType, &this->maxBlock);
    hooks->options[3] = option(LV2_PARAMETERS__sampleRate, sizeof(float), floatType, &hooks->sampleRate);
    hooks->options[4] = LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    featureList = {&hooks->mapFeature, &hooks->unmapFeature, &hooks->optionsFeature, &hooks->boundedFeature,
                   nullptr};
}

LV2World::~LV2World() {
    lilv_world_free(world);
}

uint32_t LV2World::Map(const char* uri) {
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return uint32_t(i + 1);
    uris.emplace_back(uri);
    return uint32_t(uris.size());
}

const LilvPlugin* LV2World::Find(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    return plugin;
}

LV2Peer::LV2Peer(LV2World& world, const std::string& uri,
                 const std::vector<std::pair<std::string, float>>& settings) {
    const LilvPlugin* plugin = world.Find(uri);
    if (!plugin)
        throw std::runtime_error("no LV2 plug-in " + uri + " (bench/peers/setup installs the peers)");
    LilvNode* pluginName = lilv_plugin_get_name(plugin);
    name = lilv_node_as_string(pluginName);
    lilv_node_free(pluginName);

    LilvWorld* w = world.World();
    LilvNode* audioClass = lilv_new_uri(w, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri(w, LILV_URI_CONTROL_PORT);
    LilvNode* atomClass = lilv_new_uri(w, LILV_URI_ATOM_PORT);
    LilvNode* inputClass = lilv_new_uri(w, LILV_URI_INPUT_PORT);
    LilvNode* sideChain = lilv_new_uri(w, "http://lv2plug.in/ns/lv2core#isSideChain");
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(count);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    controls.assign(count, 0.0f);
    // Reserved first: the ports keep pointers into these buffers.
    audio.reserve(count);
    atomIn.reserve(count);
    atomOut.reserve(count);

    instance = lilv_plugin_instantiate(plugin, world.SampleRate(), world.Features());
    if (!instance) throw std::runtime_error("cannot instantiate " + uri);
    chunkType = world.Map(LV2_ATOM__Chunk);
    const uint32_t sequenceType = world.Map(LV2_ATOM__Sequence);
    int32_t mainInputs = 0, mainOutputs = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool input = lilv_port_is_a(plugin, port, inputClass);
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        if (lilv_port_is_a(plugin, port, controlClass)) {
            controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
            for (const auto& [key, value] : settings)
                if (input && key == symbol) controls[i] = value;
            lilv_instance_connect_port(instance, i, &controls[i]);
        } else if (lilv_port_is_a(plugin, port, atomClass)) {
            auto& buffer = (input ? atomIn : atomOut).emplace_back(kAtomCapacity);
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
            sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
            sequence->atom.type = sequenceType;
            lilv_instance_connect_port(instance, i, buffer.data());
        } else {
            // Audio and CV ports alike get a block's room.
            float* buffer = audio.emplace_back(size_t(world.MaxBlock()), 0.0f).data();
            const bool main =
                lilv_port_is_a(plugin, port, audioClass) && !lilv_port_has_property(plugin, port, sideChain);
            if (main && input && mainInputs < 2) inputs[mainInputs++] = buffer;
            if (main && !input && mainOutputs < 2) outputs[mainOutputs++] = buffer;
            lilv_instance_connect_port(instance, i, buffer);
        }
    }
    for (LilvNode* node : {audioClass, controlClass, atomClass, inputClass, sideChain}) lilv_node_free(node);
    if (mainInputs < 2 || mainOutputs < 2) {
        lilv_instance_free(instance);
        throw std::runtime_error(uri + " is not a stereo effect");
    }
    ResetAtomOutputs();
    lilv_instance_activate(instance);
}

LV2Peer::~LV2Peer() {
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

void LV2Peer::ResetAtomOutputs() noexcept {
    for (auto& buffer : atomOut) {
        auto* atom = reinterpret_cast<LV2_Atom*>(buffer.data());
        atom->size = uint32_t(buffer.size() - sizeof(LV2_Atom));
        atom->type = chunkType;
    }
}

void LV2Peer::Process(const float* left, const float* right, int32_t n) {
    std::memcpy(inputs[0], left, sizeof(float) * size_t(n));
    std::memcpy(inputs[1], right, sizeof(float) * size_t(n));
    ResetAtomOutputs();
    lilv_instance_run(instance, uint32_t(n));
}
