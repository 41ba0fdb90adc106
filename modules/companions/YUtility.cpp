#include "modules/companions/YUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/YException.h"
#include "io/module/YGlobalRegistry.h"
#include "kernels/VecFloatArray.h"
#include "modules/companions/YSampleGuard.h"
#include "runtime/YLock.h"

namespace YUtilityDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// A help text kept in the global text registry under name.
YString Named(const char* name) {
    return YGlobalRegistry::Get().GetExpandedText(Text(name));
}

const char* const kAttenuationItems[] = {"-6dB / octave",  "-12dB / octave", "-18dB / octave",
                                         "-24dB / octave", "-30dB / octave", "-36dB / octave"};
const char* const* const kAttenuationList = kAttenuationItems;
const char* const kBaseItems[] = {"2", "e", "10"};
const char* const* const kBaseList = kBaseItems;
const char* const kCoderItems[] = {"Left+Right -> Mono+Stereo", "Mono+Stereo -> Left+Right",
                                   "Left+Right -> Mono",        "Left+Right -> Stereo",
                                   "Left+Right -> Left",        "Left+Right -> Right"};
const char* const* const kCoderList = kCoderItems;

// The expression's variables in their order: x, x1..x4, y1..y4, p1, p2, SR, N.
const char* const kVariables[] = {"x", "x1", "x2", "x3", "x4", "y1", "y2", "y3", "y4", "p1", "p2", "SR", "N"};

constexpr uint32_t kPanColour = 0xFF007F7D;
constexpr double kUnchanged = 1e-10;

// exp(-1 / (t fs)), 0 for times too short to count.
double Coefficient(double seconds, double rate) {
    const double samples = seconds * rate;
    return std::fabs(samples) >= 1e-10 ? std::exp(-1.0 / samples) : 0.0;
}

void ResetIfNotFinite(double& state) noexcept {
    if (!std::isfinite(state)) state = 0;
}

} // namespace YUtilityDetail

YString YExpressionTextParameter::GetText() const {
    const YString& text = GetValueText();
    int32_t start = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] == u'\\' || text[i] == u'/') start = i + 1;
    int32_t end = text.Length();
    for (int32_t i = end - 1; i >= start; --i)
        if (text[i] == u'.') {
            end = i;
            break;
        }
    return text.Mid(start, end - start);
}

YTimeSquareParameter::YTimeSquareParameter(double initial, double min, double max)
    : YRangedParameterOf(std::make_unique<YTimeSquareValue>(YValueCell<double>(initial), min, max)) {}

YUtility::YUtility(const YModuleDescription* description)
    : YAudioPlugin(description), volume(YValueCell<double>(1.0), 0.0, 1.0),
      gain(YValueCell<double>(0.0), -24.0, 24.0), panorama(YValueCell<double>(0.0), -1.0, 1.0),
      panLaw(YValueCell<double>(6.0), -12.0, 12.0), panoramaLeft(YValueCell<double>(-1.0), -1.0, 1.0),
      panoramaRight(YValueCell<double>(1.0), -1.0, 1.0), volumeLeft(YValueCell<double>(1.0), 0.0, 2.0),
      volumeRight(YValueCell<double>(1.0), 0.0, 2.0), dcQuality(YValueCell<double>(0.5), 0.0, 1.0),
      dcAttenuation(YValueCell<int32_t>(0), &YUtilityDetail::kAttenuationList, 6),
      delaySamples(YValueCell<int32_t>(0), 0, 10000), delayTime(YValueCell<double>(0.0), 0.0, 10.0),
      rmsLength(0.01, 0.0, 1.0), rmsHold(YValueCell<double>(0.0), 0.0, 1.0),
      attack(YValueCell<double>(0.01), 0.0, 1.0), release(YValueCell<double>(0.1), 0.0, 1.0),
      add(YValueCell<double>(0.0), -1.0, 1.0, "{0.2}"), exponent(YValueCell<double>(0.0), 0.0, 1.0),
      logarithm(YValueCell<double>(0.0), 0.0, 1.0),
      base(YValueCell<int32_t>(0), &YUtilityDetail::kBaseList, 3),
      parameter1(YValueCell<double>(0.0), 0.0, 1.0), parameter2(YValueCell<double>(0.0), 0.0, 1.0),
      coderMode(YValueCell<int32_t>(0), &YUtilityDetail::kCoderList, 6) {
    SetNames(YUtilityDetail::Text("YUtility"), YUtilityDetail::Text("Tools"));
    options.multiParameterCount = 0;
    // The variables in the order every channel's context adds them.
    for (const char* name : YUtilityDetail::kVariables) names.AddVariable(YUtilityDetail::Text(name), 0);
    expression.SetChangeHandler([this](const YString& text) { CompileExpression(text); });
}

YUtility::~YUtility() {
    CollectRetired();
    delete pending.exchange(nullptr);
    delete active;
}

YAudioPlugin* YUtility::Create(const YModuleDescription* description) {
    auto* module = new YUtility(description);
    module->GetOptions().kindFlags1 |= YPluginOptions::Kind1::kModule;
    return module;
}

void YUtility::CreateParameters() {
    using YUtilityDetail::Named;
    using YUtilityDetail::Text;
    YAudioPlugin::CreateParameters();
    auto real = [this](YRangedParameter& p, double def, const char* name, const char* id,
                       const YString& help) {
        p.Member().SetDefault(def);
        YParameter::SetupReal(p, this, Text(name), Text(id), help);
    };
    auto section = [this](YSectionParameter& s, const char* name, const char* id, const YString& help) {
        YParameter::SetupSwitchedSection(s, this, Text(name), Text(id), help, 0, false);
        s.SetFlags1(uint8_t(s.GetFlags1() | YSectionParameter::kCollapsible |
                            YSectionParameter::kCollapsedByDefault));
        s.SetCollapsed(true);
    };
    auto toggle = [this](YBoolParameter& b, const char* name, const char* id, const YString& help,
                         int32_t tag) {
        YParameter::SetupSwitch(b, this, Text(name), Text(id), help, false, tag, 0);
        b.SetVersion(tag);
    };
    auto choice = [this](YChoiceParameter& c, const char* name, const char* id, const YString& help) {
        YParameter::SetupChoice(c, this, Text(name), Text(id), help, 0);
    };

    YParameter::SetupSection(basic, this, Text("Basic"), Text("Basic"),
                             Text("<name>Basic panel</name> contains basic audio processing features."), 0);
    real(volume, 1.0, "Volume", "Volume",
         "<name>Volume</name> defines the input volume adjustment, which is an alternative to gain "
         "with a different range.");
    real(gain, 0.0, "Gain", "Gain", "<name>Input gain</name> defines the input gain.");
    real(panorama, 0.0, "Panorama", "panorama",
         "<name>Panorama</name> defines the panorama applied to the input.");
    real(panLaw, 6.0, "Panorama law", "panlaw2", Named("P_PanLaw"));
    real(panoramaLeft, -1.0, "Panorama left", "panoramaleft",
         "<name>Panorama left</name> defines the panorama applied to the left channel only.");
    real(panoramaRight, 1.0, "Panorama right", "panoramaright",
         "<name>Panorama right</name> defines the panorama applied to the right channel only.");
    for (YParameter* p : {static_cast<YParameter*>(&panorama), static_cast<YParameter*>(&panLaw),
                          static_cast<YParameter*>(&panoramaLeft), static_cast<YParameter*>(&panoramaRight)})
        p->Display().color = YUtilityDetail::kPanColour;
    real(volumeLeft, 1.0, "Volume left", "VolumeLeft",
         "<name>Volume left</name> defines the input volume adjustment for the left channel.");
    real(volumeRight, 1.0, "Volume right", "VolumeRight",
         "<name>Volume right</name> defines the input volume adjustment for the right channel.");
    panLaw.SetVersion(800);
    for (YParameter* p : {static_cast<YParameter*>(&panoramaLeft), static_cast<YParameter*>(&panoramaRight)})
        p->SetVersion(62);
    for (YParameter* p : {static_cast<YParameter*>(&volumeLeft), static_cast<YParameter*>(&volumeRight)})
        p->SetVersion(90700);
    toggle(invertLeft, "Invert left channel", "InvertLeft",
           "<name>Invert left channel</name> inverts the sign of all samples in the left channel. It is "
           "useful when processing recordings, that are out-of-phase. It should not be used as a form "
           "of stereo-expansion.",
           0);
    toggle(invertRight, "Invert right channel", "InvertRight",
           "<name>Invert right channel</name> inverts the sign of all samples in the right channel. It "
           "is useful when processing recordings, that are out-of-phase. It should not be used as a "
           "form of stereo-expansion.",
           0);
    toggle(swapLeftRight, "Swap left and right", "SwapLeftRight",
           "<name>Swap left and right</name> swaps samples between the left and right channels.", 0);
    toggle(silencePlaybackOn, "Silence when playback is ON", "SilencePlaybackOn",
           "<name>Silence when playback is ON</name> makes the output of the plugin silent when the "
           "playback is enabled and can be useful for creating narrated videos for example.",
           81000);
    toggle(silencePlaybackOff, "Silence when playback is OFF", "SilencePlaybackOff",
           "<name>Silence when playback is OFF</name> makes the output of the plugin silent when the "
           "playback is disabled and can be useful for creating narrated videos for example.",
           81000);
    toggle(silenceOnline, "Silence when REALTIME", "SilenceOnline",
           "<name>Silence when REALTIME</name> makes the output of the plugin silent when the playback "
           "mode is 'realtime'. Professional hosts do NOT set this flag when rendering the final output "
           "in higher than realtime speed.",
           150000);
    toggle(silenceOffline, "Silence when OFFLINE", "SilenceOffline",
           "<name>Silence when OFFLINE</name> makes the output of the plugin silent when the playback "
           "mode is 'offline'. Professional hosts set this flag when rendering the final output in "
           "higher than realtime speed.",
           150000);
    section(dcBlocker, "DC blocker", "DCBlocker",
            "<name>DC blocker</name> activates a DC blocking filter. DC is a zero-frequency usually "
            "caused by analog to digital converters, tube simulations etc. and you can picture it by "
            "simply moving the waveform up or down. It can be considered an , because, although it "
            "cannot be heard, it lowers the available bit-space, so it may be necessary to remove it. "
            "However since it is a filter and you should minimize filtering of the audio, you should use "
            "it only when needed, not as a general precaution.");
    real(dcQuality, 0.5, "Quality", "DCBlockerQuality",
         "<name>Quality</name> defines the cut-off frequency of the DC blocker filter. There is no "
         "difference in CPU requirements, however higher quality causes a longer filter tail. This "
         "means, that after the audio signal finishes, the filter will decay for a longer time, which "
         "may be perceived as post-ringing.");
    choice(dcAttenuation, "Attenuation", "DCBlockerAttenuation",
           "<name>Attenuation</name> defines the attenuation for the DC component. Higher attenuation "
           "causes a longer filter tail, a higher effect on the frequencies above DC and a higher CPU "
           "cost.");
    section(delayEnabled, "Delay", "DelayEnabled",
            "<name>Delay panel</name> contains multiple ways of delaying the input signal. You may use "
            "it to fix phase problems, compensate for latency etc.");
    delaySamples.SetNames(
        this, Text("Samples"), Text("DelaySamples"),
        Text("<name>Samples</name> defines the number of samples by which to delay the signal."));
    real(delayTime, 0.0, "Milliseconds", "DelayMilliseconds",
         "<name>Milliseconds</name> defines the time by which to delay the signal.");
    toggle(delayReportLatency, "Report as latency", "DelayReportLatency",
           "<name>Report as latency</name> switches the delay into \"negative delay\", which means that "
           "the plugin will not actually perform any kind of delay processing, instead it will report "
           "the requested delay as latency assuming the host will compensate for it by delaying all "
           "other tracks, hence in a way shifting this track forward in time.",
           110000);
    section(rmsEnabled, "RMS", "RMSEnabled",
            "<name>RMS panel</name> contains RMS (root-mean-square) detection parameters. RMS is usually "
            "used as the input for envelope detector for dynamic processors.");
    real(rmsLength, 0.01, "Length", "RMSLength",
         "<name>Length</name> defines length of the RMS measurement period. A higher value provides "
         "smoother results, but a slower response to transients.");
    real(rmsHold, 0.0, "Hold", "RMSHold", Named("D_PeakHold"));
    section(envelopeEnabled, "Envelope", "EnvelopeEnabled",
            "<name>Envelope panel</name> provides a simplified envelope detector. It doesn't make sense "
            "on its own, but you can use it to prepare a secondary input for a side-chain compressor for "
            "example.");
    real(attack, 0.01, "Attack", "Attack", Named("D_Attack"));
    real(release, 0.1, "Release", "Release", Named("D_Release"));
    section(mathEnabled, "Math", "MathEnabled",
            "<name>Math panel</name> contains mathematical operations which may come handy for some "
            "audio processing.");
    real(add, 0.0, "Add", "Add",
         "<name>Add</name> increases every sample by the specified value. Note that this basically "
         "adds a DC component.");
    real(exponent, 0.0, "Exp", "Exp",
         "<name>Exp</name> makes every sample y = x ^ base and mixes it with the original value. This "
         "operation inverts logarithm, however please note that these operations can be completely "
         "inverted only for positive input values.");
    real(logarithm, 0.0, "Log", "Log",
         "<name>Log</name> makes every sample y = log_base(x) and mixes it with the original value. "
         "This operation inverts exponential, however note that these operations can be completely "
         "inverted only for positive input values. Logarithm returns correct values when used for "
         "samples above zero only. For samples lower than or equal to 1E-20, it returns the same "
         "value as for 1E-20.");
    choice(base, "Base", "Base",
           "<name>Base</name> defines the base for the logarithm and exponential functions.");
    section(expressionEnabled, "Expression", "ExpressionEnabled",
            "<name>Expression panel</name> lets you perform processing based on mathematical "
            "expressions. Please note that this processing is much slower than using standard components "
            "and also the audio quality may be worse. However it may be useful for specific purposes or "
            "testing new ideas.");
    YString expressionHelp =
        Text("<name>Expression</name> defines the mathematical expression to use. The expression is "
             "calculated on every sample and the output is limited to a range of -1 ... +1 to avoid "
             "problems with invalid formulas. Some hosts do not let keyboard events pass in which case "
             "you may need to edit the formula in a text editor and then copy & paste it into the plugin. "
             "The following variables are provided: <p><value>x</value> equals the current input "
             "sample.<p><value>x1,x2,x3,x4</value> are the previous input "
             "samples.<p><value>y1,y2,y3,y4</value> are the previous output "
             "samples.<p><value>p1,p2</value> equal parameter values.<p><value>sr</value> equals the "
             "current sampling rate.<p><value>n</value> equals the index of current sample starting from "
             "the initialization.<p><p>");
    expressionHelp.Append(Named("F_Expressions"));
    expressionHelp.Append(
        Text("<p><p><example>Example 1: the following expression implements a special case of a biquad "
             "filter:<p>0.3*x + 0.2*x1 - 0.3*x2 - 0.1*y1 + 0.4*y2</example><p><p><example>Example 2: the "
             "following expression implements a 1000Hz sine wave generator:<p>sin(1000 * 2 * pi * n / "
             "sr)</example>"));
    YTextParameter::SetupText(expression, this, Text("Expression"), Text("Expression"), expressionHelp,
                              YString());
    real(parameter1, 0.0, "Parameter 1", "Param1",
         "<name>Parameter 1</name> defines the variable <value>p1</value> (0..1), which may be used "
         "in the expression.");
    real(parameter2, 0.0, "Parameter 2", "Param2",
         "<name>Parameter 2</name> defines the variable <value>p2</value> (0..1), which may be used "
         "in the expression.");
    section(coder, "Coder", "Coder",
            "<name>Coder panel</name> contains operations for encoding and decoding the audio signal "
            "between different representations.");
    choice(coderMode, "Mode", "CoderMode",
           "<name>Mode</name> defines type of the encoding to perform. It lets you convert the input "
           "into mid/side representation, so that you can use it in other plugins for example. It also "
           "lets you audition the mid, side, left or right channels.");

    for (YAutomatable* p :
         {static_cast<YAutomatable*>(&delayEnabled), static_cast<YAutomatable*>(&delaySamples),
          static_cast<YAutomatable*>(&delayTime), static_cast<YAutomatable*>(&delayReportLatency)})
        p->changed.ConnectHandler(static_cast<YParameterOwner*>(this), &YParameterOwner::FireLatencyChanged);
}

int32_t YUtility::RequestedDelay() const noexcept {
    const double rate = configuration.processingSampleRate;
    const int64_t timed =
        YProcessingConfiguration::ToSampleCount(std::rint(rate * delayTime.GetCurrentValue()));
    return int32_t(std::clamp<int64_t>(timed + delaySamples.GetValue(), INT32_MIN, kMaximumDelay));
}

void YUtility::PrepareProcessing() {
    YAudioPlugin::PrepareProcessing();
    const int32_t channels = std::max(configuration.processingChannelCount, int32_t(1));
    const int32_t reserve = std::max(RequestedDelay(), wantedDelay.load(std::memory_order_relaxed));
    delays.clear();
    delays.resize(size_t(channels));
    for (YDelayLine& line : delays) line.Reserve(std::max(reserve, int32_t(1)));
    dcStages.assign(size_t(channels) * 6, DCStage());
    rmsState.assign(size_t(channels), 0.0);
    envelopeState.assign(size_t(channels), 0.0);
    expressionChannels.clear();
    expressionChannels.resize(size_t(channels));
    for (ExpressionChannel& channel : expressionChannels) {
        channel.context = std::make_unique<YExpressionContext>();
        YExpressionContext& c = *channel.context;
        for (int32_t k = 0; k < int32_t(std::size(YUtilityDetail::kVariables)); ++k) {
            const bool rate = k == 11;
            double* slot = c.AddVariable(YUtilityDetail::Text(YUtilityDetail::kVariables[k]),
                                         rate ? configuration.processingSampleRate : 0.0);
            if (k <= 4)
                channel.x[k] = slot;
            else if (k <= 8)
                channel.y[k - 4] = slot;
            else if (k == 9)
                channel.p1 = slot;
            else if (k == 10)
                channel.p2 = slot;
            else if (k == 12)
                channel.n = slot;
        }
    }
    std::fill(std::begin(coefficientTimes), std::end(coefficientTimes), -1.0);
    lastAdd = add.GetCurrentValue();
    lastExp = exponent.GetCurrentValue();
    lastLog = logarithm.GetCurrentValue();
}

void YUtility::ProcessUpdate() {
    YAudioPlugin::ProcessUpdate();
    CollectRetired();
    const int32_t wanted = wantedDelay.load(std::memory_order_relaxed);
    if (wanted <= 0) return;
    bool short_ = false;
    for (const YDelayLine& line : delays) short_ = short_ || line.GetReservedLength() < wanted;
    if (!short_) return;
    YScopedLock parameters(GetTopLevel().Locks().GetParameterLock());
    YScopedLock processing(locks.GetProcessingLock(), true, 1);
    YScopedLock ramp(locks.GetRampLock(), true, 1);
    for (YDelayLine& line : delays) line.Reserve(wanted);
}

void YUtility::CompileExpression(const YString& text) {
    auto compiled = std::make_unique<Compiled>();
    expressionValid = true;
    if (!text.IsEmpty()) {
        try {
            compiled->tree = YExpressionParser::Parse(text, names);
        } catch (const YException&) {
            expressionValid = false;
        }
    }
    CollectRetired();
    delete pending.exchange(compiled.release(), std::memory_order_acq_rel);
}

void YUtility::CollectRetired() {
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
}

void YUtility::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    using namespace YUtilityDetail;
    if (n <= 0) return;
    YBlockGain& g = GetBlockGain();
    const int32_t channels = std::min(configuration.processingChannelCount, int32_t(delays.size()));
    const bool playing = (GetTransport().GetInfo().flags & YTransportInfo::kPlaying) != 0;
    const bool offline = configuration.IsRenderingOffline();
    if ((playing && silencePlaybackOn.IsOn()) || (!playing && silencePlaybackOff.IsOn()) ||
        (offline && silenceOffline.IsOn()) || (!offline && silenceOnline.IsOn())) {
        g.ClearChannels(outputs, n);
        return;
    }
    if (channels <= 0) {
        g.CopyChannels(inputs, outputs, n);
        return;
    }
    float* left = outputs[0];
    float* right = channels >= 2 ? outputs[1] : nullptr;
    if (channels == 2)
        g.ApplyStereoWidth(panoramaLeft, panoramaRight, inputs, outputs, n, false);
    else
        g.CopyChannels(inputs, outputs, n);
    g.ApplyGain(volume, outputs, outputs, n, 1.0, false);
    g.ApplyGain(gain, outputs, outputs, n, 1.0, false);
    g.ApplyGainToChannel(volumeLeft, left, left, n, 1.0, false);
    if (right) {
        g.ApplyGainToChannel(volumeRight, right, right, n, 1.0, false);
        ApplyPanorama(left, right, n);
    }

    // The delay never grows here: a length beyond the storage waits for
    // ProcessUpdate on the UI thread.
    int32_t delay = 0;
    if (delayEnabled.IsOn() && !delayReportLatency.IsOn()) {
        delay = RequestedDelay();
        if (delay >= 1) {
            const int32_t room = delays[0].GetReservedLength();
            if (delay > room) {
                wantedDelay.store(delay, std::memory_order_relaxed);
                Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
                delay = room;
            }
            for (int32_t c = 0; c < channels; ++c) delays[size_t(c)].SetLength(delay);
        }
    }

    if (dcBlocker.IsOn())
        for (int32_t c = 0; c < channels; ++c) ProcessDCBlocker(outputs[c], n, &dcStages[size_t(c) * 6]);

    if (invertLeft.IsOn()) VecNegate(left, n);
    if (right && invertRight.IsOn()) VecNegate(right, n);
    if (right && swapLeftRight.IsOn()) VecSwap(left, right, n);

    if (delay >= 1)
        for (int32_t c = 0; c < channels; ++c) {
            ZeroNonFinite(outputs[c], n);
            delays[size_t(c)].ProcessInPlace(outputs[c], n);
        }

    // Coefficients follow their times; exp runs only when one moved.
    const double rate = configuration.processingSampleRate;
    const double times[4] = {rmsLength.GetCurrentValue(), rmsHold.GetCurrentValue(), attack.GetCurrentValue(),
                             release.GetCurrentValue()};
    if (rate != coefficientRate || !std::equal(std::begin(times), std::end(times), coefficientTimes)) {
        std::copy(std::begin(times), std::end(times), coefficientTimes);
        coefficientRate = rate;
        rmsC = Coefficient(times[0], rate);
        rmsH = Coefficient(times[1], rate);
        envelopeA = Coefficient(times[2], rate);
        envelopeR = Coefficient(times[3], rate);
    }

    if (rmsEnabled.IsOn())
        for (int32_t c = 0; c < channels; ++c) {
            float* x = outputs[c];
            double m = rmsState[size_t(c)];
            for (int32_t i = 0; i < n; ++i) {
                const float square = x[i] * x[i];
                m = std::max(m * rmsH, m * rmsC + double(square) * (1.0 - rmsC));
                x[i] = float(std::sqrt(m));
            }
            ResetIfNotFinite(m);
            rmsState[size_t(c)] = m;
        }

    if (envelopeEnabled.IsOn())
        for (int32_t c = 0; c < channels; ++c) {
            float* x = outputs[c];
            double e = envelopeState[size_t(c)];
            for (int32_t i = 0; i < n; ++i) {
                const double v = std::max(double(x[i]), 1e-15);
                e = v + (e - v) * (e >= v ? envelopeR : envelopeA);
                x[i] = float(std::sqrt(e));
            }
            ResetIfNotFinite(e);
            envelopeState[size_t(c)] = e;
        }

    if (mathEnabled.IsOn()) ProcessMath(outputs, channels, n);

    // The newest compiled expression, taken once the last one retired has been freed.
    if (pending.load(std::memory_order_acquire) && !retired.load(std::memory_order_acquire)) {
        Compiled* old = active;
        active = pending.exchange(nullptr, std::memory_order_acq_rel);
        retired.store(old, std::memory_order_release);
        if (old) Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
    }
    if (expressionEnabled.IsOn() && active && active->tree)
        for (int32_t c = 0; c < channels; ++c)
            ProcessExpression(outputs[c], n, expressionChannels[size_t(c)]);

    if (channels == 2 && coder.IsOn()) ProcessCoder(left, right, n);
    for (int32_t c = 0; c < channels; ++c) ZeroNonFinite(outputs[c], n);
}

void YUtility::ApplyPanorama(float* left, float* right, int32_t n) noexcept {
    // The law level scales both sides by 1 + (k0 - 1) |p|: 1 at the centre, k0 at the ends.
    const float k0 = float(std::pow(10.0, (panLaw.GetCurrentValue() - 6.0) / 20.0));
    const bool plain = std::fabs(k0 - 1.0f) < 1e-5f;
    const double p = panorama.GetCurrentValue();
    const double previous = panorama.GetRampStart();
    if (std::fabs(p - previous) >= YUtilityDetail::kUnchanged) {
        panorama.SetRampStart(p);
        const double start = std::clamp(previous, -1.0, 1.0);
        const float step = float((std::clamp(p, -1.0, 1.0) - start) / double(n));
        if (plain)
            VecStereoMixRamp(left, right, left, right, n, 1.0f, 0.0f, float(start), step, false, nullptr);
        else
            VecStereoPanLawRamp(left, right, left, right, n, 1.0f, 0.0f, float(start), step, k0, 0.0f, false,
                                nullptr);
        return;
    }
    const float e = float(std::clamp(p, -1.0, 1.0));
    if (std::fabs(e) < YUtilityDetail::kUnchanged) return;
    if (plain)
        VecStereoMix(left, right, left, right, n, 1.0f, e, false, nullptr);
    else
        VecStereoPanLaw(left, right, left, right, n, 1.0f, e, k0, false, nullptr);
}

void YUtility::ProcessDCBlocker(float* x, int32_t n, DCStage* stages) noexcept {
    const double r0 = 0.995 + 0.004 * dcQuality.GetCurrentValue();
    const int32_t count = std::clamp(dcAttenuation.GetIndex() + 1, int32_t(1), int32_t(6));
    for (int32_t s = 0; s < count; ++s) {
        DCStage& stage = stages[s];
        double x1 = stage.x1, y1 = stage.y1;
        for (int32_t i = 0; i < n; ++i) {
            const double v = x[i];
            const double y = (v - x1) + r0 * y1;
            x1 = v;
            y1 = y;
            x[i] = float(y);
        }
        if (!std::isfinite(x1) || !std::isfinite(y1)) x1 = y1 = 0;
        stage.x1 = x1;
        stage.y1 = y1;
    }
}

void YUtility::ProcessMath(float* const* channels, int32_t count, int32_t n) noexcept {
    using YUtilityDetail::kUnchanged;
    // Each amount moves from its last value across the block when it changed.
    auto ramp = [n](double& last, double now, double& start, double& step) {
        start = now;
        step = 0;
        if (std::fabs(now - last) >= kUnchanged) {
            start = last;
            step = (now - last) / double(n);
        }
        last = now;
        return std::fabs(step) >= kUnchanged || std::fabs(start) >= kUnchanged;
    };
    const int32_t baseIndex = base.GetIndex();
    const double b = baseIndex == 0 ? 2.0 : baseIndex == 1 ? std::exp(1.0) : 10.0;
    const double k = baseIndex == 0 ? 1.0 / std::log(2.0) : baseIndex == 1 ? 1.0 : 1.0 / std::log(10.0);
    double start = 0, step = 0;
    if (ramp(lastAdd, add.GetCurrentValue(), start, step))
        for (int32_t c = 0; c < count; ++c)
            for (int32_t i = 0; i < n; ++i) channels[c][i] = float(channels[c][i] + (start + i * step));
    if (ramp(lastExp, exponent.GetCurrentValue(), start, step))
        for (int32_t c = 0; c < count; ++c)
            for (int32_t i = 0; i < n; ++i) {
                const double x = channels[c][i];
                channels[c][i] = float(x + (start + i * step) * (std::pow(b, x) - x));
            }
    if (ramp(lastLog, logarithm.GetCurrentValue(), start, step))
        for (int32_t c = 0; c < count; ++c)
            for (int32_t i = 0; i < n; ++i) {
                const double x = channels[c][i];
                channels[c][i] = float(x + (start + i * step) * (std::log(std::max(x, 1e-20)) * k - x));
            }
}

void YUtility::ProcessExpression(float* x, int32_t n, ExpressionChannel& channel) noexcept {
    const YExpressionNode& tree = *active->tree;
    const YExpressionContext& context = *channel.context;
    *channel.p1 = parameter1.GetCurrentValue();
    *channel.p2 = parameter2.GetCurrentValue();
    double** xs = channel.x;
    double** ys = channel.y;
    for (int32_t i = 0; i < n; ++i) {
        *xs[0] = x[i];
        const double v = tree.Evaluate(context);
        x[i] = std::isnan(v) ? 1.0f : std::clamp(float(v), -1.0f, 1.0f);
        *xs[4] = *xs[3];
        *xs[3] = *xs[2];
        *xs[2] = *xs[1];
        *xs[1] = *xs[0];
        *ys[4] = *ys[3];
        *ys[3] = *ys[2];
        *ys[2] = *ys[1];
        *ys[1] = v;
        *channel.n += 1;
    }
    for (int k = 1; k <= 4; ++k) {
        if (!std::isfinite(*xs[k])) *xs[k] = 0;
        if (!std::isfinite(*ys[k])) *ys[k] = 0;
    }
}

void YUtility::ProcessCoder(float* left, float* right, int32_t n) noexcept {
    switch (coderMode.GetIndex()) {
    case 0:
        VecToMidSideHalf(left, right, left, right, n);
        break;
    case 1:
        VecFromMidSide(left, right, left, right, n);
        break;
    case 2:
    case 3: {
        const float sign = coderMode.GetIndex() == 2 ? 1.0f : -1.0f;
        for (int32_t i = 0; i < n; ++i) left[i] = right[i] = (left[i] + sign * right[i]) * 0.5f;
        break;
    }
    case 4:
        std::copy(left, left + n, right);
        break;
    case 5:
        std::copy(right, right + n, left);
        break;
    default:
        break;
    }
}

int32_t YUtility::GetProcessingLatency() {
    if (!delayEnabled.IsOn() || !delayReportLatency.IsOn()) return 0;
    return std::max(RequestedDelay(), int32_t(0));
}

int32_t YUtility::GetTailLength() {
    if (expressionEnabled.IsOn() && expressionValid && !expression.GetValueText().IsEmpty()) return -1;
    const double rate = configuration.processingSampleRate;
    int64_t tail = 0;
    if (delayEnabled.IsOn() && !delays.empty() && !delays[0].IsBypassed()) tail += delays[0].GetLength();
    if (dcBlocker.IsOn()) tail += 1024;
    if (rmsEnabled.IsOn())
        tail +=
            YProcessingConfiguration::ToSampleCount(4 * rate * (rmsLength.GetValue() + rmsHold.GetValue()));
    if (envelopeEnabled.IsOn())
        tail += YProcessingConfiguration::ToSampleCount(4 * rate * (attack.GetValue() + release.GetValue()));
    return int32_t(std::min<int64_t>(tail, INT32_MAX));
}
