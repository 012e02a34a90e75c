#include "filters/CaptureSources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filters/Timestamps.h"
#include "rtp/RTPDefs.h"

namespace RAVO {

namespace {

int32_t formatField(const char* format, int offset) {
    int32_t v;
    std::memcpy(&v, format + offset, sizeof(v));
    return v;
}

}  // namespace

void ConvertRGB24ToRGB32(const uint8_t* in, uint8_t* out, int pixels) {
    // Four pixels at a time, three words read and four written: byte by byte this was
    // a large share of what a camera frame costs the capture thread. Nothing past the
    // last pixel is read, the rest go one by one.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words are read little-endian");
    constexpr uint32_t kOpaque = 0xFF000000u;
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        uint32_t w[3];
        std::memcpy(w, in, sizeof(w));
        const uint32_t p[4] = {w[0] | kOpaque, (w[0] >> 24) | (w[1] << 8) | kOpaque,
                               (w[1] >> 16) | (w[2] << 16) | kOpaque, (w[2] >> 8) | kOpaque};
        std::memcpy(out, p, sizeof(p));
        in += 12;
        out += 16;
    }
    for (; i < pixels; ++i) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
        in += 3;
        out += 4;
    }
}

CSourceVideoCapBuf::CSourceVideoCapBuf()
    : m_ssrc(0), m_camera(nullptr), m_lastFrameTime(0), m_rgb32(new uint8_t[RGB32_BUFFER_BYTES]) {
    std::memset(m_videoFormat, 0, sizeof(m_videoFormat));
    std::memset(&m_cameraConfig, 0, sizeof(m_cameraConfig));
}

CSourceVideoCapBuf::~CSourceVideoCapBuf() {
    stop();
    disconnect();
    delete[] m_rgb32;
}

int CSourceVideoCapBuf::start() {
    if (!m_started) CSourceAvBuf::start();
    if (m_camera) m_camera->StartCapture();
    return 0;
}

int CSourceVideoCapBuf::stop() {
    if (m_camera) m_camera->StopCapture();
    CSourceAvBuf::stop();
    return 0;
}

int CSourceVideoCapBuf::connect(VideoSetConfig* config) {
    if (m_camera && m_camera->IsConnected()) return 0;
    if (!config || config->cap_size < 1 || config->cap_size > 7) return 0;
    std::memset(m_videoFormat, 0, sizeof(m_videoFormat));
    if (!m_camera) m_camera = new CNormalCameraHelper();
    m_cameraConfig.sizeIndex = config->cap_size;
    m_cameraConfig.pixelKind = 7;
    m_cameraConfig.fps = config->fps;
    m_camera->SetConfig(&m_cameraConfig);
    config->camera_name[sizeof(config->camera_name) - 1] = '\0';
    if (config->camera_name[0] == '\0') {
        _DEVIECENAME_LIST* list = m_camera->getDeviceList(1);
        if (!list || list->name[0] == '\0') return 0;
        const size_t n = strnlen(list->name, sizeof(config->camera_name) - 1);
        std::memcpy(config->camera_name, list->name, n);
        config->camera_name[n] = '\0';
    }
    if (!m_camera->Connect(0, config->camera_id, config->camera_name, this)) return 0;
    m_camera->GetVideoFormat(m_videoFormat);
    return 1;
}

int CSourceVideoCapBuf::disconnect() {
    if (!m_camera) return 0;
    m_camera->UninitDevice();
    delete m_camera;
    m_camera = nullptr;
    return 0;
}

int CSourceVideoCapBuf::width() const {
    return std::abs(formatField(m_videoFormat, 4));
}
int CSourceVideoCapBuf::height() const {
    return std::abs(formatField(m_videoFormat, 8));
}

void CSourceVideoCapBuf::OnVideoFrameArrive(void* data, unsigned long len) {
    const unsigned ts = NextVideoTimestamp();
    if (!frameDue(timeGetTime(), m_cameraConfig.fps)) return;
    const int w = width(), h = height();
    const long long pixels = static_cast<long long>(w) * h;
    // Frames larger than the buffer, or shorter than their format says, are not taken.
    if (!data || pixels <= 0 || pixels * 4 > RGB32_BUFFER_BYTES ||
        static_cast<long long>(len) < pixels * 3)
        return;
    ConvertRGB24ToRGB32(static_cast<const uint8_t*>(data), m_rgb32, static_cast<int>(pixels));
    in_sample(m_ssrc, RTP_PT_VIDEO, ts, reinterpret_cast<char*>(m_rgb32),
              static_cast<int>(pixels * 4), w, h);
}

bool CSourceVideoCapBuf::frameDue(DWORD now, int fps) {
    if (fps <= 0) return true;
    // One frame a slot of 1000 / fps ms, the slots following the frames taken. A frame
    // a fifth of a slot early still counts for its slot, and a late frame leaves the
    // next slot due a fifth of a slot sooner than a whole slot after it: a camera at the
    // asked rate whose frames a loaded machine delivers some ms early or late keeps
    // every frame, where "1000 / fps since the last" dropped the early ones. A faster
    // camera gains nothing: the next slot moves on a whole slot a frame taken, and the
    // two allowances together stay under half a slot, so a camera at twice the rate
    // gives every second frame. Times are in ms x fps, a slot is exactly 1000.
    const int64_t rate = std::min(fps, 1000);  // the clock counts whole ms
    const int64_t slot = 1000, early = 200, lateCredit = 200;
    const int64_t elapsed = static_cast<int64_t>(static_cast<DWORD>(now - m_lastFrameTime)) * rate;
    if (elapsed < m_dueAfterLast - early) return false;
    m_dueAfterLast = std::max(m_dueAfterLast + slot - elapsed, slot - lateCredit);
    m_lastFrameTime = now;
    return true;
}

CSourceAudioCapBuf::CSourceAudioCapBuf() : m_ssrc(0), m_waveIn(new CWaveInCapture()) {
    m_waveIn->SetNotify(this);
}

CSourceAudioCapBuf::~CSourceAudioCapBuf() {
    stop();
    delete m_waveIn;
}

int CSourceAudioCapBuf::start() {
    if (!m_started) CSourceAvBuf::start();
    if (m_waveIn) m_waveIn->Open();
    return 0;
}

int CSourceAudioCapBuf::stop() {
    if (m_waveIn) m_waveIn->Close();
    CSourceAvBuf::stop();
    return 0;
}

void CSourceAudioCapBuf::OnAudioFrameArrive(char* pcm, int len) {
    in_sample(m_ssrc, RTP_PT_AUDIO, NextAudioTimestamp(), pcm, len, 0, 0);
}

}  // namespace RAVO
