local function Fib(n) if n < 2 then return n else return Fib(n - 1) + Fib(n - 2) end end
-- The best of five runs, as bench_script takes ours.
local best, r = math.huge
for k = 1, 5 do local t = os.clock(); r = Fib(27); best = math.min(best, os.clock() - t) end
print(best, string.format("%.10g", r))
