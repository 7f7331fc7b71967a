// PNG through the Windows Imaging Component.
#include <initguid.h>  // the GUIDs of wincodec.h defined here, once

#include <windows.h>
#include <objidl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/system_png.h"

namespace kit {

namespace {

// Holds one reference to a COM object and releases it.
template <typename T>
class Com {
 public:
  Com() = default;
  // Copies are forbidden because two holders of one reference would release it twice.
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  // Hands the bare pointer's address to a call that fills it. Nothing held before is released, so
  // use it only on an empty holder.
  T** out() { return &p_; }
  void** outVoid() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

std::string failed(const char* what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string(what) + " (Windows Imaging Component error " + code + ")";
}

// The one factory of the process, made on first use.
IWICImagingFactory* factory(std::string& error) {
  static IWICImagingFactory* made = nullptr;
  // The static initialiser runs once, so its outcome is kept: after a failure, later calls report
  // the same code without trying again.
  static HRESULT result = [] {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // RPC_E_CHANGED_MODE means the thread already runs COM in another apartment mode. COM is
    // usable then, so this one failure is passed over.
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) return init;
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            reinterpret_cast<void**>(&made));
  }();
  if (FAILED(result)) error = failed("the system's PNG codec is not available", result);
  return made;
}

// A 16-bit sample to 8 bits, as libpng's png_set_scale_16 rounds it.
std::uint8_t scale16(std::uint16_t v) {
  // Gives v / 257 rounded to nearest without a division. For 0x1280, high is 18 and low 128: 238 *
  // 65535 >> 24 is 0, so 18. For 0x12FF, 365 * 65535 >> 24 is 1, so 19. For 0xFF00 the shifted
  // term is negative and gives -1, so 254.
  const int high = v >> 8, low = v & 0xFF;
  return static_cast<std::uint8_t>(high + (((low - high + 128) * 65535) >> 24));
}

// How a decoded frame's pixels become the rows handed on.
enum class Samples {
  Indexed,     // 1, 2, 4 or 8 bits of palette index
  Bgra8,       // converted by the system to 8-bit BGRA
  Rgba16,      // 64bppRGBA as the PNG decoder gives it
  Rgb16,       // 48bppRGB
  Grey16,      // 16bppGray
};

// The defaults describe the converter's output, so a default layout always means 32-bit BGRA.
struct FrameLayout {
  Samples samples = Samples::Bgra8;
  unsigned bits = 32;  // per pixel in the frame's own rows
};

// Looks the frame's format up among those that convertRow can unpack itself. A format not in the
// table gets the default layout, which makes decodeSystemPng put a converter in front of the
// frame.
FrameLayout layoutOf(const WICPixelFormatGUID& format) {
  const struct {
    const GUID* format;
    FrameLayout layout;
  } table[] = {
      {&GUID_WICPixelFormat1bppIndexed, {Samples::Indexed, 1}},  {&GUID_WICPixelFormat2bppIndexed, {Samples::Indexed, 2}},
      {&GUID_WICPixelFormat4bppIndexed, {Samples::Indexed, 4}},  {&GUID_WICPixelFormat8bppIndexed, {Samples::Indexed, 8}},
      {&GUID_WICPixelFormat64bppRGBA, {Samples::Rgba16, 64}},    {&GUID_WICPixelFormat48bppRGB, {Samples::Rgb16, 48}},
      {&GUID_WICPixelFormat16bppGray, {Samples::Grey16, 16}},
  };
  for (const auto& row : table) {
    if (IsEqualGUID(format, *row.format)) return row.layout;
  }
  return {};
}

// One row of the frame's samples as the caller's row.
void convertRow(const FrameLayout& layout, const std::uint8_t* in, std::uint32_t width, std::uint8_t* out) {
  switch (layout.samples) {
    case Samples::Indexed: {
      const unsigned bits = layout.bits, mask = (1u << bits) - 1;
      for (std::uint32_t x = 0; x < width; ++x) {
        // Pixels are packed from the high bits of each byte down. With 2 bits, pixel 5 starts at
        // bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, then masked with 3.
        const std::size_t bit = std::size_t{x} * bits;
        out[x] = static_cast<std::uint8_t>((in[bit / 8] >> (8 - bits - bit % 8)) & mask);
      }
      return;
    }
    case Samples::Bgra8:
      for (std::uint32_t x = 0; x < width; ++x) {
        // Red and blue change places; green and alpha keep theirs.
        out[4 * x] = in[4 * x + 2];
        out[4 * x + 1] = in[4 * x + 1];
        out[4 * x + 2] = in[4 * x];
        out[4 * x + 3] = in[4 * x + 3];
      }
      return;
    default: {
      const unsigned channels = layout.samples == Samples::Rgba16 ? 4 : layout.samples == Samples::Rgb16 ? 3 : 1;
      for (std::uint32_t x = 0; x < width; ++x) {
        // Alpha starts opaque and is overwritten only when the frame has four channels.
        std::uint8_t c[4] = {0, 0, 0, 0xFF};
        for (unsigned k = 0; k < channels; ++k) {
          const std::uint8_t* s = in + (std::size_t{x} * channels + k) * 2;
          // The samples lie in memory low byte first: the bytes 0x34, 0x12 make 0x1234.
          c[k] = scale16(static_cast<std::uint16_t>(s[0] | s[1] << 8));
        }
        // Grey has one channel, which is repeated so that the caller still gets RGBA.
        if (channels == 1) c[1] = c[2] = c[0];
        std::memcpy(out + 4 * std::size_t{x}, c, 4);
      }
    }
  }
}

// The encoder's output: a stream that hands every byte on to the sink as it
// comes, and can only go forward.
class SinkStream : public IStream {
 public:
  // Keeps a reference to the sink, not a copy, so the sink must outlive the stream.
  explicit SinkStream(const SystemPngSink& sink) : sink_(sink) {}
  // The sink's first reason for failing. An HRESULT cannot carry the text, so it waits here for
  // encodeSystemPng to return it, and while it is set every further Write is refused without
  // calling the sink.
  std::string error;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives on the caller's stack

  HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG* read) override {
    if (read != nullptr) *read = 0;
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* bytes, ULONG size, ULONG* written) override {
    // Cleared first so that both failing returns below report no bytes written.
    if (written != nullptr) *written = 0;
    if (!error.empty()) return STG_E_WRITEFAULT;
    error = sink_(static_cast<const std::uint8_t*>(bytes), size);
    if (!error.empty()) return STG_E_WRITEFAULT;
    position_ += size;
    if (written != nullptr) *written = size;
    return S_OK;
  }
  // Succeeds only when the target is the current position, since bytes already handed on cannot be
  // taken back. At position 100, a move of 0 from the current place or of 100 from the start
  // passes, which also lets the encoder ask where it is. A move to 0 from the start fails, as does
  // any move counted from the end.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
    const std::int64_t base = origin == STREAM_SEEK_SET ? 0 : static_cast<std::int64_t>(position_);
    if (origin == STREAM_SEEK_END || base + move.QuadPart != static_cast<std::int64_t>(position_)) {
      return STG_E_INVALIDFUNCTION;
    }
    if (now != nullptr) now->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  // There is nothing to flush, because Write has already handed each byte to the sink.
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  // Reports the bytes written so far as the size. Clearing the structure also leaves the name
  // null, so the receiver has no string to free.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  const SystemPngSink& sink_;
  ULONG references_ = 1;
  std::uint64_t position_ = 0;
};

// Rows handed to the encoder at a time.
constexpr std::uint32_t BandRows = 64;

}  // namespace

// Opens the file's first frame, reports its shape once, then decodes it in bands of rows and
// passes the rows on from the top. The stream reads the caller's memory directly, so the bytes at
// file must stay in place until the function returns.
std::string decodeSystemPng(const std::uint8_t* file, std::size_t size, const SystemPngShapeTaker& takeShape,
                            const SystemPngRowTaker& takeRow) {
  std::string error;
  IWICImagingFactory* wic = factory(error);
  if (wic == nullptr) return error;
  Com<IWICStream> stream;
  HRESULT hr = wic->CreateStream(stream.out());
  if (SUCCEEDED(hr)) hr = stream->InitializeFromMemory(const_cast<BYTE*>(file), static_cast<DWORD>(size));
  if (FAILED(hr)) return failed("cannot read the PNG", hr);
  Com<IWICBitmapDecoder> decoder;
  hr = wic->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.out());
  if (FAILED(hr)) return failed("the system's PNG decoder is not available", hr);
  // Each step runs only if the one before succeeded, so the single check after the chain reports
  // the first failure.
  hr = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand);
  Com<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.out());
  SystemPngShape shape;
  UINT width = 0, height = 0;
  if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
  WICPixelFormatGUID format{};
  if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&format);
  if (FAILED(hr)) return failed("corrupt PNG: the system's decoder refuses it", hr);
  shape.width = width;
  shape.height = height;
  FrameLayout layout = layoutOf(format);
  shape.indexed = layout.samples == Samples::Indexed;

  Com<IWICPalette> palette;
  if (shape.indexed) {
    hr = wic->CreatePalette(palette.out());
    if (SUCCEEDED(hr)) hr = frame->CopyPalette(palette.get());
    UINT count = 0;
    if (SUCCEEDED(hr)) hr = palette->GetColorCount(&count);
    std::vector<WICColor> colours(count);
    if (SUCCEEDED(hr) && count > 0) hr = palette->GetColors(count, colours.data(), &count);
    if (FAILED(hr)) return failed("corrupt PNG: its palette cannot be read", hr);
    // A WICColor is laid out as 0xAARRGGBB: 0x80FF4000 gives red 255, green 64, blue 0 and alpha
    // 128. Palette and alpha grow together, so one index serves both.
    for (UINT i = 0; i < std::min<UINT>(count, 256); ++i) {
      const WICColor c = colours[i];
      shape.palette.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c)});
      shape.alpha.push_back(static_cast<std::uint8_t>(c >> 24));
    }
  }
  if (std::string taken = takeShape(shape); !taken.empty()) return taken;

  // Every 8-bit kind but the indexed one goes through the system's
  // converter to BGRA; the 16-bit kinds are rounded here, as libpng rounds.
  IWICBitmapSource* source = frame.get();
  Com<IWICFormatConverter> converter;
  // A frame that is already BGRA takes this path too. Afterwards the source's rows match the
  // default layout of 32 bits per pixel, so the stride below holds for both kinds of source.
  if (layout.samples == Samples::Bgra8) {
    hr = wic->CreateFormatConverter(converter.out());
    if (SUCCEEDED(hr)) {
      hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                 WICBitmapPaletteTypeCustom);
    }
    if (FAILED(hr)) return failed("the system cannot convert the PNG's pixels", hr);
    source = converter.get();
  }
  // Rounds up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2. The sum is done in 64 bits
  // so that a wide row cannot wrap before the check.
  const std::uint64_t stride64 = (std::uint64_t{width} * layout.bits + 7) / 8;
  if (stride64 > 0xFFFFFFFFu / 16) return "the PNG's rows are too long";
  const UINT stride = static_cast<UINT>(stride64);
  const std::size_t outBytes = std::size_t{width} * (shape.indexed ? 1 : 4);
  // Keeps a band to about 64 MiB, which also keeps stride * rows within a UINT. A stride of 4 MiB
  // gives 16 rows; one above 64 MiB gives 0, raised to a single row. The inner maximum prevents a
  // division by zero.
  const UINT band = std::max<UINT>(1, std::min<UINT>(BandRows, static_cast<UINT>((64u << 20) / std::max<UINT>(stride, 1))));
  std::vector<std::uint8_t> in(std::size_t{stride} * band), out(outBytes);
  for (UINT y = 0; y < height; y += band) {
    const UINT rows = std::min(band, height - y);
    const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), static_cast<INT>(rows)};
    hr = source->CopyPixels(&rect, stride, stride * rows, in.data());
    if (FAILED(hr)) return failed("corrupt PNG: its pixels cannot be decoded", hr);
    for (UINT r = 0; r < rows; ++r) {
      // One output row is reused throughout, so takeRow must use or copy the bytes before it
      // returns.
      convertRow(layout, in.data() + std::size_t{r} * stride, width, out.data());
      takeRow(y + r, out.data());
    }
  }
  return {};
}

// Sets up the encoder, then asks for the rows in order, packs them into bands and writes these.
// Encoded bytes reach the sink while this goes on, so after a failure the sink may already hold
// part of a file.
std::string encodeSystemPng(std::uint32_t width, std::uint32_t height,
                            const std::array<std::array<std::uint8_t, 3>, 16>* palette, bool transparent,
                            const SystemPngRowSource& rows, const SystemPngSink& sink) {
  std::string error;
  IWICImagingFactory* wic = factory(error);
  if (wic == nullptr) return error;
  // Declared before the encoder and frame so that it is destroyed after them; they hold pointers
  // to it, and its Release frees nothing.
  SinkStream stream(sink);
  Com<IWICBitmapEncoder> encoder;
  HRESULT hr = wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
  if (SUCCEEDED(hr)) hr = encoder->Initialize(&stream, WICBitmapEncoderNoCache);
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.out(), options.out());
  if (SUCCEEDED(hr)) hr = frame->Initialize(options.get());
  if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
  // 4 bits a pixel where the encoder takes them, else 8; RGBA as BGRA.
  WICPixelFormatGUID format = palette != nullptr ? GUID_WICPixelFormat4bppIndexed : GUID_WICPixelFormat32bppBGRA;
  // The call may replace format with the nearest one the encoder supports and still succeed. Each
  // call is therefore followed by a comparison, since rows packed for another format would come
  // out garbled.
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  if (SUCCEEDED(hr) && palette != nullptr && !IsEqualGUID(format, GUID_WICPixelFormat4bppIndexed)) {
    format = GUID_WICPixelFormat8bppIndexed;
    hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  }
  if (SUCCEEDED(hr) && palette == nullptr && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) {
    hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  }
  // Taken from the format finally accepted, because it decides both the stride and the way the
  // rows are packed.
  const unsigned bits = palette == nullptr ? 32 : IsEqualGUID(format, GUID_WICPixelFormat4bppIndexed) ? 4 : 8;
  Com<IWICPalette> colours;
  if (SUCCEEDED(hr) && palette != nullptr) {
    WICColor entries[16];
    for (std::size_t c = 0; c < 16; ++c) {
      // Entries are built as 0xAARRGGBB, and only colour 0 can be transparent: red 255 there gives
      // 0x00FF0000 when asked, otherwise 0xFFFF0000.
      const WICColor alpha = transparent && c == 0 ? 0u : 0xFFu;
      entries[c] = alpha << 24 | WICColor{(*palette)[c][0]} << 16 | WICColor{(*palette)[c][1]} << 8 | (*palette)[c][2];
    }
    hr = wic->CreatePalette(colours.out());
    if (SUCCEEDED(hr)) hr = colours->InitializeCustom(entries, 16);
    if (SUCCEEDED(hr)) hr = frame->SetPalette(colours.get());
  }
  // The sink's own reason is preferred, as the code in hr would only say that a write failed.
  if (FAILED(hr)) return stream.error.empty() ? failed("cannot encode the PNG", hr) : stream.error;

  // An odd width at 4 bits leaves half a byte unused: 5 pixels take (20 + 7) / 8 = 3 bytes.
  const UINT stride = static_cast<UINT>((std::uint64_t{width} * bits + 7) / 8);
  std::vector<std::uint8_t> band(std::size_t{stride} * BandRows);
  std::vector<std::uint8_t> row(std::size_t{width} * (palette != nullptr ? 1 : 4));
  for (std::uint32_t y = 0; y < height; y += BandRows) {
    const std::uint32_t count = std::min(BandRows, height - y);
    // The 4-bit packing below ORs into the bytes, so pixels left from the previous band would mix
    // with the new ones.
    std::fill(band.begin(), band.end(), 0);
    for (std::uint32_t r = 0; r < count; ++r) {
      if (std::string made = rows(y + r, row.data()); !made.empty()) return made;
      std::uint8_t* to = band.data() + std::size_t{r} * stride;
      if (palette == nullptr) {
        for (std::uint32_t x = 0; x < width; ++x) {
          to[4 * x] = row[4 * x + 2];
          to[4 * x + 1] = row[4 * x + 1];
          to[4 * x + 2] = row[4 * x];
          to[4 * x + 3] = row[4 * x + 3];
        }
      } else if (bits == 4) {
        // The even pixel goes into the high half of the byte and the odd one into the low half:
        // colours 3 and 10 make 0x3A. The mask keeps a larger number from spilling into its
        // neighbour.
        for (std::uint32_t x = 0; x < width; ++x) to[x / 2] |= static_cast<std::uint8_t>((row[x] & 15) << (x % 2 ? 0 : 4));
      } else {
        std::memcpy(to, row.data(), width);
      }
    }
    hr = frame->WritePixels(count, stride, stride * count, band.data());
    if (FAILED(hr)) return stream.error.empty() ? failed("cannot encode the PNG", hr) : stream.error;
  }
  // The frame has to be committed before the encoder, which then completes the file. Both may
  // still write, so a sink failure can first show up here.
  hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  if (FAILED(hr)) return stream.error.empty() ? failed("cannot encode the PNG", hr) : stream.error;
  return {};
}

}  // namespace kit
