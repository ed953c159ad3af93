-- Loop shapes for the benchmark, Lua's side (positive operands: % and // agree with mod and div).
local function Nested(n, m)
  local s = 0
  for i = 1, n do for j = 1, m do s = s + (i * j) % 7 end end
  return s
end

local function Collatz(n)
  local steps = 0
  for k = 1, n do
    local x = k
    while x ~= 1 do
      if x % 2 == 0 then x = x // 2 else x = 3 * x + 1 end
      steps = steps + 1
    end
  end
  return steps
end

local function Primes(n)
  local count = 0
  for k = 2, n do
    local prime = true
    local d = 2
    while d * d <= k and prime do
      if k % d == 0 then prime = false end
      d = d + 1
    end
    if prime then count = count + 1 end
  end
  return count
end

local function Gcds(n)
  local s = 0
  for i = 1, n do
    for j = 1, n do
      local a, b = i, j
      repeat local t = a % b; a = b; b = t until b == 0
      s = s + a
    end
  end
  return s
end

local function Series(n)
  local x = 0.0
  for k = 1, n do x = x + 1.0 / (k * k) - 0.5 * x / (k + 1) end
  return x
end

local function Picks(n)
  local s = 0
  for i = n, 1, -1 do
    if i % 3 == 0 or i % 5 == 0 then s = s + i
    elseif i > n - 10 then s = s - 1
    else s = s + i // 7 - (i - 1) // 7 end
  end
  return s
end

-- lua5.4 shapes.lua NAME ARG... : the best of three runs and the check value.
local shapes = {Nested = Nested, Collatz = Collatz, Primes = Primes, Gcds = Gcds,
                Series = Series, Picks = Picks}
local f = shapes[arg[1]]
local args = {}
for k = 2, #arg do args[#args + 1] = tonumber(arg[k]) end
local best, r = math.huge
for k = 1, 3 do
  local t = os.clock(); r = f(table.unpack(args)); best = math.min(best, os.clock() - t)
end
print(best, string.format("%.10g", r))
