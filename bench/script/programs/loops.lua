local function Loops(n)
  local s = 0
  for i = 1, n do for j = 1, n do s = s + (i * j) % 7 end end
  return s
end
-- The best of five runs, as bench_script takes ours.
local best, r = math.huge
for k = 1, 5 do local t = os.clock(); r = Loops(1000); best = math.min(best, os.clock() - t) end
print(best, string.format("%.10g", r))
