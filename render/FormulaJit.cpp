// The code generator of FormulaJit.h, over asmjit's compiler (which picks
// the registers), for x86-64 with AVX2.
#include "render/FormulaJit.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "expr/Opcodes.h"
#include "fractal/Fractal.h"

namespace {

constexpr int MAX_VECTORS = 8;
constexpr int MAX_LANES = 4 * MAX_VECTORS;

// What the code reads and writes: the lanes' z, the real part of z * z,
// c, and each lane's threshold (NaN for a lane without a point, which no
// modulus reaches). z stays here between steps rather than in registers:
// the loads and stores are cheap, and they leave the registers to the
// step itself, for as many vectors as it takes to hide a step's latency.
struct alignas(32) LaneState {
    double zRe[MAX_LANES];
    double zIm[MAX_LANES];
    // The real part of z * z, zRe * zRe - zIm * zIm: the escape test's
    // squares of the step before, kept for the step's first z * z as one
    // value rather than two.
    double square[MAX_LANES];
    double cRe[MAX_LANES];
    double cIm[MAX_LANES];
    double threshold[MAX_LANES];
    // For the first steps of a group: the lanes that escaped (all bits
    // set), and the step each escaped at.
    double done[MAX_LANES];
    double at[MAX_LANES];
    int escaped;  // the lanes that escaped at the last step, lane 0 in bit 0
};

// The step loop: steps every lane up to `passes` times; returns after the
// first step in which a lane escaped, or after the last one, with the
// number of steps taken, and the lanes that escaped in `escaped`.
// The first steps: the same steps for a group that starts together, each
// lane noting in `done` and `at` the step it escaped at, until every lane
// is done or `passes` steps are taken.
using StepFn = int (*)(LaneState* state, int passes);

// Executable memory for every formula's code; its allocator has a lock of
// its own, so that pictures may be compiled and dropped on any thread.
asmjit::JitRuntime& Runtime()
{
    static asmjit::JitRuntime runtime;
    return runtime;
}

} // namespace

class CFormulaCode {
public:
    CFormulaCode() = default;
    CFormulaCode(const CFormulaCode&) = delete;
    CFormulaCode& operator=(const CFormulaCode&) = delete;
    ~CFormulaCode()
    {
        if (fn)
            Runtime().release(fn);
        if (first)
            Runtime().release(first);
    }

    StepFn fn = nullptr;
    StepFn first = nullptr;
    int vectors = 0;
};

bool FormulaCodeRuns()
{
    return CpuHasAvx2();
}

int FormulaCodeVectors(const CFormulaCode& code)
{
    return code.vectors;
}

namespace {

using namespace asmjit;

// One part (re or im) of a value: in a register, or in memory (z, its
// squares, c and the uniform values), which an instruction may read as its
// last operand. id names it for the products already computed.
struct Part {
    x86::Ymm reg;
    x86::Mem mem;
    bool inReg = false;
    int id = -1;
};

struct Operand {
    Part re, im;
};

struct Product {
    int a, b;
    Part value;
};

// Writes the code of one program: the step of each vector, operation by
// operation, then its escape test.
class CStepWriter {
public:
    CStepWriter(x86::Compiler& cc, const BatchProgram& program, const x86::Gp& state, int vectors, bool track)
        : m_Cc(cc), m_Program(program), m_State(state), m_Track(track),
          m_Regs(static_cast<size_t>(vectors), std::vector<Operand>(static_cast<size_t>(program.regCount))),
          m_Have(static_cast<size_t>(vectors), std::vector<char>(static_cast<size_t>(program.regCount))),
          m_Products(static_cast<size_t>(vectors))
    {
        for (int u = 0; u < program.uniformCount; ++u) {
            double re[4], im[4];
            for (int lane = 0; lane < 4; ++lane) {
                re[lane] = program.uniforms[u].re;
                im[lane] = program.uniforms[u].im;
            }
            m_UniformRe.push_back(cc.newConst(ConstPoolScope::kLocal, re, sizeof re));
            m_UniformIm.push_back(cc.newConst(ConstPoolScope::kLocal, im, sizeof im));
        }
        const double zeros[4] = {};
        m_Zero = cc.newConst(ConstPoolScope::kLocal, zeros, sizeof zeros);
        if (track) {
            m_Pass = cc.newYmmPd();
            cc.vxorpd(m_Pass, m_Pass, m_Pass);
        }
        // The squares of z are the escape test's of the step before: the
        // real part of z*z is kept from them.
        for (int i = 0; i < program.opCount; ++i)
            if (program.ops[i].opcode == OPC_MUL && program.ops[i].top == REG_Z && program.ops[i].second == REG_Z)
                m_KeepSquares = true;
    }

    x86::Mem At(std::size_t offset, int v) const
    {
        return x86::ymmword_ptr(m_State, static_cast<int32_t>(offset) + 32 * v);
    }

    // One step of vectors first .. first + count - 1, operation by
    // operation across them; any gets the lanes that escaped.
    void Step(int first, int count, x86::Ymm& any)
    {
        for (int v = first; v < first + count; ++v)
            Start(v);
        for (int i = 0; i < m_Program.opCount; ++i)
            for (int v = first; v < first + count; ++v)
                Operation(v, i);
        for (int v = first; v < first + count; ++v)
            Finish(v, any);
    }

private:
    static Part Memory(const x86::Mem& mem, int id)
    {
        Part part;
        part.mem = mem;
        part.id = id;
        return part;
    }

    static Part Register(const x86::Ymm& reg, int id)
    {
        Part part;
        part.reg = reg;
        part.inReg = true;
        part.id = id;
        return part;
    }

    x86::Ymm InRegister(const Part& part)
    {
        if (part.inReg)
            return part.reg;
        const x86::Ymm reg = m_Cc.newYmmPd();
        m_Cc.vmovupd(reg, part.mem);
        return reg;
    }

    // dst = a op b. Sums and products are the same value in either order
    // (IEEE 754), so a value in memory may go last.
    void Emit(InstId inst, const x86::Ymm& dst, const Part& a, const Part& b, bool commutes)
    {
        if (!a.inReg && b.inReg && commutes)
            m_Cc.emit(inst, dst, b.reg, a.mem);
        else if (b.inReg)
            m_Cc.emit(inst, dst, InRegister(a), b.reg);
        else
            m_Cc.emit(inst, dst, InRegister(a), b.mem);
    }

    // a * b, once per step for the same two parts.
    Part Multiply(int v, const Part& a, const Part& b)
    {
        const int lo = a.id < b.id ? a.id : b.id;
        const int hi = a.id < b.id ? b.id : a.id;
        std::vector<Product>& products = m_Products[static_cast<size_t>(v)];
        if (lo >= 0)
            for (const Product& product : products)
                if (product.a == lo && product.b == hi)
                    return product.value;
        const x86::Ymm reg = m_Cc.newYmmPd();
        Emit(x86::Inst::kIdVmulpd, reg, a, b, true);
        const Part part = Register(reg, -1);
        if (lo >= 0)
            products.push_back(Product{lo, hi, part});
        return part;
    }

    const Operand& Get(int v, int r)
    {
        Operand& value = m_Regs[static_cast<size_t>(v)][static_cast<size_t>(r)];
        char& have = m_Have[static_cast<size_t>(v)][static_cast<size_t>(r)];
        if (!have) {
            if (r == REG_Z) {
                // Read once a step: most formulas use z more than once, and
                // the loads, not the arithmetic, would bound the step.
                const x86::Ymm re = m_Cc.newYmmPd(), im = m_Cc.newYmmPd();
                m_Cc.vmovupd(re, At(offsetof(LaneState, zRe), v));
                m_Cc.vmovupd(im, At(offsetof(LaneState, zIm), v));
                value.re = Register(re, 2 * r);
                value.im = Register(im, 2 * r + 1);
            } else if (r == REG_C) {
                value.re = Memory(At(offsetof(LaneState, cRe), v), 2 * r);
                value.im = Memory(At(offsetof(LaneState, cIm), v), 2 * r + 1);
            } else {
                value.re = Memory(m_UniformRe[static_cast<size_t>(r - REG_UNIFORM)], 2 * r);
                value.im = Memory(m_UniformIm[static_cast<size_t>(r - REG_UNIFORM)], 2 * r + 1);
            }
            have = 1;
        }
        return value;
    }

    void Start(int v)
    {
        for (char& have : m_Have[static_cast<size_t>(v)])
            have = 0;
        std::vector<Product>& products = m_Products[static_cast<size_t>(v)];
        products.clear();
    }

    void Operation(int v, int i)
    {
        const BatchProgram::Op& op = m_Program.ops[i];
        const Operand top = Get(v, op.top);
        const Operand second = Get(v, op.second);
        const x86::Ymm re = m_Cc.newYmmPd();
        const x86::Ymm im = m_Cc.newYmmPd();
        switch (op.opcode) {
        case OPC_ADD:  // top + second
            Emit(x86::Inst::kIdVaddpd, re, top.re, second.re, true);
            Emit(x86::Inst::kIdVaddpd, im, top.im, second.im, true);
            break;
        case OPC_SUB:  // second - top
            Emit(x86::Inst::kIdVsubpd, re, second.re, top.re, false);
            Emit(x86::Inst::kIdVsubpd, im, second.im, top.im, false);
            break;
        case OPC_MUL: {  // top * second
            const Operand& a = top;
            const Operand& b = second;
            if (m_KeepSquares && op.top == REG_Z && op.second == REG_Z) {
                // re = zRe * zRe - zIm * zIm, computed at the end of the
                // step before from the same products.
                m_Cc.vmovupd(re, At(offsetof(LaneState, square), v));
                const Part p = Multiply(v, a.im, b.re);
                Emit(x86::Inst::kIdVaddpd, im, p, Multiply(v, a.re, b.im), true);
                break;
            }
            const Part t1 = Multiply(v, a.re, b.re);
            const Part t2 = Multiply(v, a.im, b.im);
            const Part t3 = Multiply(v, a.im, b.re);
            const Part t4 = Multiply(v, a.re, b.im);
            Emit(x86::Inst::kIdVsubpd, re, t1, t2, false);
            Emit(x86::Inst::kIdVaddpd, im, t3, t4, true);
            break;
        }
        default: {  // OPC_DIV: second / top, 0 + 0i for a zero or NaN divisor
            const x86::Ymm ar = InRegister(second.re), ai = InRegister(second.im);
            const x86::Ymm br = InRegister(top.re), bi = InRegister(top.im);
            const x86::Ymm rr = m_Cc.newYmmPd(), ii = m_Cc.newYmmPd(), den = m_Cc.newYmmPd();
            const x86::Ymm null = m_Cc.newYmmPd();
            m_Cc.vmulpd(rr, br, br);
            m_Cc.vmulpd(ii, bi, bi);
            m_Cc.vaddpd(den, rr, ii);
            // Equal to 0 or unordered: d == 0.0 || d != d.
            m_Cc.vcmppd(null, den, m_Zero, imm(0x08));  // _CMP_EQ_UQ
            const x86::Ymm p1 = m_Cc.newYmmPd(), p2 = m_Cc.newYmmPd(), s1 = m_Cc.newYmmPd();
            m_Cc.vmulpd(p1, ar, br);
            m_Cc.vmulpd(p2, ai, bi);
            m_Cc.vaddpd(s1, p1, p2);
            m_Cc.vdivpd(s1, s1, den);
            m_Cc.vandnpd(re, null, s1);
            const x86::Ymm p3 = m_Cc.newYmmPd(), p4 = m_Cc.newYmmPd(), s2 = m_Cc.newYmmPd();
            m_Cc.vmulpd(p3, ai, br);
            m_Cc.vmulpd(p4, ar, bi);
            m_Cc.vsubpd(s2, p3, p4);
            m_Cc.vdivpd(s2, s2, den);
            m_Cc.vandnpd(im, null, s2);
            break;
        }
        }
        Operand& written = m_Regs[static_cast<size_t>(v)][static_cast<size_t>(op.dst)];
        written.re = Register(re, 2 * op.dst);
        written.im = Register(im, 2 * op.dst + 1);
        m_Have[static_cast<size_t>(v)][static_cast<size_t>(op.dst)] = 1;
    }

    // The next z into the state, and the escape test of the plain loop:
    // re*re + im*im >= threshold.
    void Finish(int v, x86::Ymm& any)
    {
        const Operand& result = Get(v, m_Program.result);
        x86::Ymm re = InRegister(result.re);
        x86::Ymm im = InRegister(result.im);
        x86::Ymm done;
        if (m_Track) {
            // A lane that is done keeps the z it escaped with.
            done = m_Cc.newYmmPd();
            m_Cc.vmovupd(done, At(offsetof(LaneState, done), v));
            if (m_Program.result != REG_Z) {
                const x86::Ymm keptRe = m_Cc.newYmmPd(), keptIm = m_Cc.newYmmPd();
                m_Cc.vblendvpd(keptRe, re, At(offsetof(LaneState, zRe), v), done);
                m_Cc.vblendvpd(keptIm, im, At(offsetof(LaneState, zIm), v), done);
                re = keptRe;
                im = keptIm;
            }
        }
        if (m_Program.result != REG_Z) {
            m_Cc.vmovupd(At(offsetof(LaneState, zRe), v), re);
            m_Cc.vmovupd(At(offsetof(LaneState, zIm), v), im);
        }
        const x86::Ymm rr = m_Cc.newYmmPd(), ii = m_Cc.newYmmPd(), m = m_Cc.newYmmPd();
        m_Cc.vmulpd(rr, re, re);
        m_Cc.vmulpd(ii, im, im);
        m_Cc.vaddpd(m, rr, ii);
        if (m_KeepSquares) {
            const x86::Ymm square = m_Cc.newYmmPd();
            m_Cc.vsubpd(square, rr, ii);
            m_Cc.vmovupd(At(offsetof(LaneState, square), v), square);
        }
        m_Cc.vcmppd(m, m, At(offsetof(LaneState, threshold), v), imm(0x1D));  // _CMP_GE_OQ
        if (m_Track) {
            // The lanes escaping now for the first time note the step;
            // any gets the lanes that are done.
            const x86::Ymm fresh = m_Cc.newYmmPd(), at = m_Cc.newYmmPd();
            m_Cc.vandnpd(fresh, done, m);
            m_Cc.vorpd(done, done, m);
            m_Cc.vmovupd(At(offsetof(LaneState, done), v), done);
            m_Cc.vmovupd(at, At(offsetof(LaneState, at), v));
            m_Cc.vblendvpd(at, at, m_Pass, fresh);
            m_Cc.vmovupd(At(offsetof(LaneState, at), v), at);
            if (v == 0) {
                any = m_Cc.newYmmPd();
                m_Cc.vmovapd(any, done);
            } else {
                m_Cc.vandpd(any, any, done);
            }
            return;
        }
        if (v == 0) {
            any = m_Cc.newYmmPd();
            m_Cc.vmovapd(any, m);
        } else {
            m_Cc.vorpd(any, any, m);
        }
        m_Masks[v] = m;
    }

public:
    x86::Ymm m_Masks[MAX_VECTORS];
    x86::Ymm m_Pass;  // the step's number, in every lane

private:
    x86::Compiler& m_Cc;
    const BatchProgram& m_Program;
    x86::Gp m_State;
    bool m_Track;
    std::vector<x86::Mem> m_UniformRe, m_UniformIm;
    x86::Mem m_Zero;
    bool m_KeepSquares = false;
    std::vector<std::vector<Operand>> m_Regs;
    std::vector<std::vector<char>> m_Have;
    std::vector<std::vector<Product>> m_Products;
};

// The step loop, or the first steps (see StepFn); null when the code
// cannot be made.
StepFn MakeSteps(const BatchProgram& program, int vectors, bool first)
{
    JitRuntime& runtime = Runtime();
    CodeHolder holder;
    if (holder.init(runtime.environment()) != kErrorOk)
        return nullptr;
    x86::Compiler cc(&holder);
    FuncNode* func = cc.addFunc(FuncSignatureT<int, LaneState*, int>(CallConvId::kHost));
    if (!func)
        return nullptr;
    func->frame().setAvxEnabled();
    func->frame().setAvxCleanup();
    const x86::Gp state = cc.newIntPtr("state");
    const x86::Gp passes = cc.newInt32("passes");
    const x86::Gp left = cc.newInt32("left");
    func->setArg(0, state);
    func->setArg(1, passes);
    cc.mov(left, passes);

    CStepWriter writer(cc, program, state, vectors, first);
    const Label loop = cc.newLabel();
    const Label out = cc.newLabel();
    cc.bind(loop);
    x86::Ymm any;
    // Two vectors' operations interleaved: a few per cent faster than one
    // vector's step after the other (measured), where four were slower.
    constexpr int TOGETHER = 2;
    for (int v = 0; v < vectors; v += TOGETHER)
        writer.Step(v, std::min(TOGETHER, vectors - v), any);
    cc.dec(left);
    if (first) {
        // Every lane done: all the sign bits of `any` set.
        const long long ones[4] = {-1, -1, -1, -1};
        const double step[4] = {1.0, 1.0, 1.0, 1.0};
        cc.vaddpd(writer.m_Pass, writer.m_Pass, cc.newConst(ConstPoolScope::kLocal, step, sizeof step));
        cc.vtestpd(any, cc.newConst(ConstPoolScope::kLocal, ones, sizeof ones));
        cc.jc(out);
    } else {
        cc.vtestpd(any, any);
        cc.jnz(out);
    }
    cc.test(left, left);
    cc.jnz(loop);
    cc.bind(out);
    if (!first) {
        // Which lanes escaped at the last step.
        const x86::Gp bits = cc.newInt32("bits");
        const x86::Gp escaped = cc.newInt32("escaped");
        cc.xor_(escaped, escaped);
        for (int v = 0; v < vectors; ++v) {
            cc.vmovmskpd(bits, writer.m_Masks[v]);
            if (v > 0)
                cc.shl(bits, 4 * v);
            cc.or_(escaped, bits);
        }
        cc.mov(x86::dword_ptr(state, static_cast<int32_t>(offsetof(LaneState, escaped))), escaped);
    }
    const x86::Gp taken = cc.newInt32("taken");
    cc.mov(taken, passes);
    cc.sub(taken, left);
    cc.ret(taken);
    cc.endFunc();
    if (cc.finalize() != kErrorOk)
        return nullptr;
    StepFn fn = nullptr;
    if (runtime.add(&fn, &holder) != kErrorOk)
        return nullptr;
    return fn;
}

} // namespace

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The same code: every operation, register and constant alike, the
// constants bit for bit (0 and -0, or two NaNs, are not the same constant).
bool SameProgram(const BatchProgram& a, const BatchProgram& b)
{
    if (a.opCount != b.opCount || a.regCount != b.regCount || a.result != b.result ||
        a.uniformCount != b.uniformCount || a.squarePlus != b.squarePlus)
        return false;
    for (int i = 0; i < a.opCount; ++i) {
        const BatchProgram::Op& x = a.ops[i];
        const BatchProgram::Op& y = b.ops[i];
        if (x.opcode != y.opcode || x.dst != y.dst || x.top != y.top || x.second != y.second)
            return false;
    }
    for (int u = 0; u < a.uniformCount; ++u)
        if (!SameBits(a.uniforms[u].re, b.uniforms[u].re) || !SameBits(a.uniforms[u].im, b.uniforms[u].im))
            return false;
    return true;
}

std::shared_ptr<CFormulaCode> MakeCode(const BatchProgram& program, int vectors)
{
    std::shared_ptr<CFormulaCode> code = std::make_shared<CFormulaCode>();
    code->vectors = vectors;
    code->fn = MakeSteps(program, vectors, false);
    code->first = MakeSteps(program, vectors, true);
    if (!code->fn || !code->first)
        return nullptr;
    return code;
}

// The code of the programs compiled last, the newest first. A picture
// holds its own reference, so an entry may go while the picture runs.
class CCodeCache {
public:
    // The runtime first, so that it outlives the code the cache keeps.
    CCodeCache() { Runtime(); }

    FormulaCodePtr Get(const BatchProgram& program, int vectors)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        for (int i = 0; i < m_Count; ++i) {
            if (m_Entries[i].vectors == vectors && SameProgram(*m_Entries[i].program, program)) {
                std::rotate(m_Entries, m_Entries + i, m_Entries + i + 1);
                return m_Entries[0].code;
            }
        }
        Entry entry;
        entry.program = std::make_unique<BatchProgram>(program);
        entry.vectors = vectors;
        entry.code = MakeCode(program, vectors);
        if (!entry.code)
            return nullptr;
        if (m_Count < SIZE)
            ++m_Count;
        std::move_backward(m_Entries, m_Entries + m_Count - 1, m_Entries + m_Count);
        m_Entries[0] = std::move(entry);
        return m_Entries[0].code;
    }

private:
    static constexpr int SIZE = 4;
    struct Entry {
        std::unique_ptr<BatchProgram> program;
        int vectors = 0;
        FormulaCodePtr code;
    };
    std::mutex m_Mutex;
    Entry m_Entries[SIZE];
    int m_Count = 0;
};

} // namespace

FormulaCodePtr CompileFormula(const BatchProgram& program, int vectors)
{
    if (program.squarePlus >= 0 || !FormulaCodeRuns())
        return nullptr;
    if (vectors <= 0)
        vectors = MAX_VECTORS;
    vectors = vectors > MAX_VECTORS ? MAX_VECTORS : vectors;
    static CCodeCache cache;
    try {
        return cache.Get(program, vectors);
    } catch (const std::bad_alloc&) {
        // Without memory for the code the per-operation kernel runs.
        return nullptr;
    }
}

namespace {

// Steps a group of points takes together before those still inside go on
// to the lanes, which take new points as others finish. Points near the
// set that escape after a few dozen steps cost less here, even with the
// lanes of a group that are done stepping idly, than handed one by one
// through the lanes (measured on the default view: 8 steps were some 20%
// slower). Under a limit of this many steps or fewer, one step less than
// the limit, so that every point the lanes get has a step left; at a
// limit of 1, none: every group goes to the lanes directly.
constexpr int FIRST_STEPS = 32;

// A point for the lanes: its z after the steps it has taken.
struct Waiting {
    int index;
    int steps;
    double re, im;
};

// The row's points for the lanes, in order. Most points of a usual picture
// escape within a few steps; they are taken in groups first, all lanes of
// a group stepping together, each lane noting the step it escaped at and
// keeping the z it escaped with, so that the lanes, which stop at every
// escape to hand points in and out, get mostly the points that stay long. Where a group's points mostly stay
// (inside the set), the next groups go to the lanes directly.
class CFormulaFeed {
public:
    CFormulaFeed(const RowTask& task, const CFormulaCode& code, int* counts)
        : m_Task(task), m_Code(code), m_Counts(counts), m_Lanes(4 * code.vectors),
          m_Julia(IsJuliaKind(task.type)), m_FirstSteps(task.limit - 1 < FIRST_STEPS ? task.limit - 1 : FIRST_STEPS)
    {
    }

    // The next point, or false when the row is used up.
    bool Next(Waiting& point)
    {
        while (m_Taken == m_Count && m_RowNext < m_Task.n)
            Fill();
        if (m_Taken == m_Count)
            return false;
        point = m_Points[m_Taken++];
        return true;
    }

    double C(int index, bool im) const
    {
        if (m_Julia)
            return im ? m_Task.constant.im : m_Task.constant.re;
        return im ? m_Task.y : m_Task.xs[index];
    }

private:
    void Fill()
    {
        m_Taken = m_Count = 0;
        const int first = m_RowNext;
        const int count = m_Task.n - first < m_Lanes ? m_Task.n - first : m_Lanes;
        m_RowNext += count;
        if (m_DirectGroups > 0 || m_FirstSteps <= 0) {
            m_DirectGroups -= m_DirectGroups > 0 ? 1 : 0;
            for (int j = 0; j < count; ++j)
                m_Points[m_Count++] = Waiting{first + j, 0, Start(first + j, false), Start(first + j, true)};
            return;
        }
        LaneState& g = m_Group;
        if (count == m_Lanes) {
            // Whole vectors, in loops the compiler writes with vector
            // stores: the code's vector loads of what narrower stores have
            // just written would wait for them to reach the cache.
            const double* xs = m_Task.xs + first;
            const double y = m_Task.y;
            // The steps leave their z in the group: z starts again, c and
            // the threshold stay for the whole row.
            if (m_Julia) {
                for (int j = 0; j < count; ++j) {
                    const double x = xs[j];
                    g.zRe[j] = x;
                    g.zIm[j] = y;
                    g.square[j] = x * x - y * y;
                }
            } else {
                for (int j = 0; j < count; ++j)
                    g.cRe[j] = xs[j];
                for (int j = 0; j < count; ++j)
                    g.zRe[j] = g.zIm[j] = g.square[j] = 0.0;
            }
            for (int j = 0; j < count; ++j) {
                g.done[j] = 0.0;
                g.at[j] = 0.0;
            }
            if (!m_GroupReady) {
                for (int j = 0; j < MAX_LANES; ++j) {
                    g.cIm[j] = C(0, true);
                    g.threshold[j] = m_Task.threshold;
                    if (m_Julia)
                        g.cRe[j] = C(0, false);
                }
                m_GroupReady = true;
            }
        } else {
            long long allBits = -1;
            double all;
            __builtin_memcpy(&all, &allBits, sizeof all);
            for (int j = 0; j < m_Lanes; ++j) {
                const bool point = j < count;
                g.zRe[j] = point ? Start(first + j, false) : 0.0;
                g.zIm[j] = point ? Start(first + j, true) : 0.0;
                g.cRe[j] = point ? C(first + j, false) : 0.0;
                g.cIm[j] = point ? C(first + j, true) : 0.0;
                g.square[j] = g.zRe[j] * g.zRe[j] - g.zIm[j] * g.zIm[j];
                g.threshold[j] = point ? m_Task.threshold : __builtin_nan("");
                g.done[j] = point ? 0.0 : all;
                g.at[j] = 0.0;
            }
            m_GroupReady = false;
        }
        m_Code.first(&g, m_FirstSteps);
        // Without branches, since which lanes escaped follows no pattern:
        // every point gets the count and the z of its first steps, and the
        // lanes write over those of the points still inside when they end.
        // Counted in a local: counted in the feed, each point's store waited
        // for the count the one before stored (the default view some 10%
        // faster).
        int waiting = 0;
        for (int j = 0; j < count; ++j) {
            long long bits;
            __builtin_memcpy(&bits, &g.done[j], sizeof bits);
            m_Counts[first + j] = static_cast<int>(g.at[j]);
            m_Points[waiting] = Waiting{first + j, m_FirstSteps, g.zRe[j], g.zIm[j]};
            waiting += bits == 0 ? 1 : 0;
        }
        m_Count = waiting;
        if (m_Task.lastRe)
            for (int j = 0; j < count; ++j)
                m_Task.lastRe[first + j] = g.zRe[j];
        if (m_Task.lastIm)
            for (int j = 0; j < count; ++j)
                m_Task.lastIm[first + j] = g.zIm[j];
        if (4 * m_Count >= 3 * count)
            m_DirectGroups = 4;
    }

    // z as the kind starts it: the point for Julia, 0 for Mandelbrot.
    double Start(int index, bool im) const
    {
        if (!m_Julia)
            return 0.0;
        return im ? m_Task.y : m_Task.xs[index];
    }

    const RowTask& m_Task;
    const CFormulaCode& m_Code;
    int* m_Counts;
    int m_Lanes;
    bool m_Julia;
    int m_FirstSteps;
    int m_RowNext = 0;
    int m_DirectGroups = 0;
    bool m_GroupReady = false;  // the group's lanes hold the row's constant parts
    LaneState m_Group = {};
    Waiting m_Points[MAX_LANES];
    int m_Count = 0;
    int m_Taken = 0;
};

} // namespace

// The lanes as the per-operation kernel runs them, a lane's point taking
// the next lane that finishes; only the steps between two escapes are the
// compiled code's.
void IterateFormulaRow(const RowTask& task, KernelScratch& scratch, int* counts)
{
    const bool generic = IsGenericKind(task.type);
    if (!task.code || !task.program || !generic || task.limit < 1) {
        SelectRowKernel()(task, scratch, counts);
        return;
    }
    const CFormulaCode& code = *task.code;
    const int lanes = 4 * code.vectors;
    const int STEPS = task.limit;
    constexpr int PARKED = 1 << 30;
    // As in the other kernels (FastKernelsBody.h), the steps are counted
    // from 0 again now and then, so that the count stays an int.
    static_assert(RowTask::REBASE_STEP + MAX_ITERATION_LIMIT < PARKED);
    const int rebaseStep = task.rebaseStep > 0 && task.rebaseStep < RowTask::REBASE_STEP ? task.rebaseStep
                                                                                         : RowTask::REBASE_STEP;

    CFormulaFeed feed(task, code, counts);
    LaneState s = {};
    const double never = __builtin_nan("");
    int start[MAX_LANES];
    int index[MAX_LANES];
    int active = 0;
    int pass = 0;
    int lastPass = PARKED;
    auto load = [&](int lane) {
        Waiting point;
        if (feed.Next(point)) {
            index[lane] = point.index;
            s.zRe[lane] = point.re;
            s.zIm[lane] = point.im;
            s.cRe[lane] = feed.C(point.index, false);
            s.cIm[lane] = feed.C(point.index, true);
            s.square[lane] = point.re * point.re - point.im * point.im;
            s.threshold[lane] = task.threshold;
            start[lane] = pass - point.steps;
            // A point that took its first steps in a group may have fewer
            // steps left than the oldest lane: the run stops at its last too.
            lastPass = start[lane] + STEPS - 1 < lastPass ? start[lane] + STEPS - 1 : lastPass;
            return true;
        }
        index[lane] = -1;
        s.zRe[lane] = s.zIm[lane] = s.square[lane] = s.cRe[lane] = s.cIm[lane] = 0.0;
        s.threshold[lane] = never;
        start[lane] = PARKED;
        return false;
    };
    for (int lane = 0; lane < lanes; ++lane)
        active += load(lane) ? 1 : 0;
    auto nextLastPass = [&] {
        int first = PARKED;
        for (int lane = 0; lane < lanes; ++lane)
            first = start[lane] < first ? start[lane] : first;
        return first + STEPS - 1;
    };
    lastPass = nextLastPass();

    while (active > 0) {
        // Up to the oldest lane's last step; `pass` is then the step that
        // stopped the run.
        pass += code.fn(&s, lastPass - pass + 1) - 1;
        const unsigned escapedBits = static_cast<unsigned>(s.escaped);
        unsigned doneBits = escapedBits;
        const bool last = pass == lastPass;
        if (last)
            for (int lane = 0; lane < lanes; ++lane)
                doneBits |= (start[lane] + STEPS - 1 == pass ? 1u : 0u) << lane;
        ++pass;  // lanes loaded now take their first step in the next pass
        for (; doneBits != 0; doneBits &= doneBits - 1) {
            const int lane = __builtin_ctz(doneBits);
            if (index[lane] < 0)
                continue;
            const int k = index[lane];
            counts[k] = (escapedBits >> lane & 1) ? pass - 1 - start[lane] : -1;
            if (task.lastRe)
                task.lastRe[k] = s.zRe[lane];
            if (task.lastIm)
                task.lastIm[k] = s.zIm[lane];
            if (!load(lane))
                --active;
        }
        if (last)
            lastPass = nextLastPass();
        if (__builtin_expect(pass > rebaseStep, 0)) {
            for (int lane = 0; lane < lanes; ++lane)
                start[lane] = start[lane] == PARKED ? PARKED : start[lane] - pass;
            lastPass -= pass;
            pass = 0;
        }
    }
}
